#pragma once

#include "models/orders/CartItem.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One open tab, read completely before anything is stored.
struct OpenTab {
    QString tableId{};
    QList<CartItem> lines{};
    // Lines whose reader failed, kept as the master sent them.
    QList<QJsonObject> unreadableLines{};
    // The tab without its lines.
    QJsonObject header{};
    // None: the tab carried no usable version and keeps the one stored.
    std::optional<qint64> version{};
    // Versions of other tables the tab carried along.
    std::optional<QJsonObject> nestedVersions{};
};

// Every open tab, by table id.
struct OpenTabs {
    QHash<QString, QList<CartItem>> items;
    QHash<QString, QJsonObject> headers;
    QHash<QString, qint64> versions;
    QHash<QString, QList<QJsonObject>> unreadableLines;

    // Stores the tab, then merges the versions it carried along.
    void put(OpenTab &&tab);
    void remove(const QString &tableId);
    // Adds or overwrites the positive versions of the map; never removes one.
    void mergeVersions(const QJsonObject &map);
};
