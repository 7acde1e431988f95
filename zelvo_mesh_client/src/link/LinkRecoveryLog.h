#pragma once

#include <QLoggingCategory>
#include <QString>

// Developer output of the reconnect loop, the standby failover and the
// snapshot refresh. Callers pass addresses, statuses and Qt's failure texts
// only: never a header, a body or the lease.
Q_DECLARE_LOGGING_CATEGORY(lcLinkRecovery)

inline void linkRecoveryDebug(const QString &text) {
    qCDebug(lcLinkRecovery).noquote() << QStringLiteral("[ZelvoSatelliteClient] ") + text;
}
