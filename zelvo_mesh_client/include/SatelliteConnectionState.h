#pragma once

#include <QObject>
#include <QString>

namespace SatelliteConnectionStates {
Q_NAMESPACE
// The state of the link to the master, which every screen follows.
enum class SatelliteConnectionState {
    disconnected,    // no link and nothing under way (also after every failed attempt)
    discovering,     // listening for master announcements
    authenticating,  // an authentication request is under way
    connected,       // authenticated with the event stream open, or demo mode
    pairingRequired, // the master wants a pairing code, or refused the one given
    revoked,         // the master revoked this device
};
Q_ENUM_NS(SatelliteConnectionState)

// The member name ("pairingRequired").
QString name(SatelliteConnectionState state);
// "SatelliteConnectionState." followed by the member name.
QString text(SatelliteConnectionState state);
} // namespace SatelliteConnectionStates
using SatelliteConnectionStates::SatelliteConnectionState;
