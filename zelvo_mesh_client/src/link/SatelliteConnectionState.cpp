#include "SatelliteConnectionState.h"

namespace SatelliteConnectionStates {

QString name(SatelliteConnectionState state) {
    switch (state) {
    case SatelliteConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case SatelliteConnectionState::discovering:
        return QStringLiteral("discovering");
    case SatelliteConnectionState::authenticating:
        return QStringLiteral("authenticating");
    case SatelliteConnectionState::connected:
        return QStringLiteral("connected");
    case SatelliteConnectionState::pairingRequired:
        return QStringLiteral("pairingRequired");
    case SatelliteConnectionState::revoked:
        return QStringLiteral("revoked");
    }
    return QStringLiteral("disconnected");
}

QString text(SatelliteConnectionState state) {
    return QStringLiteral("SatelliteConnectionState.") + name(state);
}

} // namespace SatelliteConnectionStates
