#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcRequestPath)

// Developer output of the request path. Callers pass paths, keys, statuses and
// Qt's failure texts only: never a body, a header or the lease.
inline void requestPathDebug(const QString &text) {
    qCDebug(lcRequestPath).noquote() << QStringLiteral("[ZelvoSatelliteClient] ") + text;
}
