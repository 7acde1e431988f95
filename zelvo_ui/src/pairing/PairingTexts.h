#pragma once

#include "SatelliteConnectionState.h"
#include "models/link/SatelliteAppType.h"

#include <QString>

// The fixed French texts of the pairing screen and the small rules that pick
// one of them.
namespace pairingtexts {

QString invalidSubmittedPayload();
QString emptyAddress();
QString portOutOfRange();
QString codeNotSixDigits();
QString emptyClipboard();
QString unrecognisedPastedPayload();
QString scanRunning();

// "<n> caisse<s> détectée<s> sur le réseau LAN." (plural from 2), or the
// text that asks for an address when none was found.
QString scanResult(int found);

// The live status label for a link state; `storeName` names the master once
// connected.
QString statusLabel(SatelliteConnectionState state, const QString &storeName);

// The given title or subtitle trimmed, else the app type's own.
QString badgeTitle(const QString &title, SatelliteAppType appType);
QString subtitle(const QString &subtitle, SatelliteAppType appType);

// The device identifier cut to its first 8 characters, in capitals.
QString shortDeviceId(const QString &deviceId);

// The revoked banner's body when the client gives no message.
QString revokedFallback();

} // namespace pairingtexts
