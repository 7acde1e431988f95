#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// Compact JSON text of an object whose keys keep the given order (QJsonObject
// sorts its keys, and the master's messages list them in a set order).
QByteArray orderedJsonObject(const QList<QPair<QString, QJsonValue>> &entries);
