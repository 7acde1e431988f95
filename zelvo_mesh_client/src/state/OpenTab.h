#pragma once

#include "models/orders/CartItem.h"

#include <QByteArray>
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
    // The tab without its lines; or, read from a message's bytes, the compact
    // JSON text of it, made into a map only when someone asks for it.
    QJsonObject header{};
    QByteArray headerText{};
    // None: the tab carried no usable version and keeps the one stored.
    std::optional<qint64> version{};
    // Versions of other tables the tab carried along.
    std::optional<QJsonObject> nestedVersions{};
};

// Every open tab, by table id.
struct OpenTabs {
    QHash<QString, QList<CartItem>> items;
    // Read through builtHeaders: a tab's header waits as text in headerTexts
    // until the headers are asked for (few ever are; a snapshot has many tabs).
    mutable QHash<QString, QJsonObject> headers;
    mutable QHash<QString, QByteArray> headerTexts;
    QHash<QString, qint64> versions;
    QHash<QString, QList<QJsonObject>> unreadableLines;

    // Every header as a map (the waiting texts read now).
    const QHash<QString, QJsonObject> &builtHeaders() const;
    void setHeader(const QString &tableId, QJsonObject header);
    void removeHeader(const QString &tableId);

    // Stores the tab, then merges the versions it carried along.
    void put(OpenTab &&tab);
    void remove(const QString &tableId);
    // Adds or overwrites the positive versions of the map; never removes one.
    void mergeVersions(const QJsonObject &map);
};
