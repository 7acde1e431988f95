#pragma once

#include <QDebug>
#include <QString>

// Developer output of the link client: one line with the "[ZelvoSatelliteClient] "
// prefix. Callers pass only texts free of secrets (no lease token, PIN, request
// body or Authorization header).
inline void clientDebug(const QString &text) {
    qDebug().noquote() << QStringLiteral("[ZelvoSatelliteClient] ") + text;
}
