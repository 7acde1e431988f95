#pragma once

// The writes the fault suite sends through the request path, and the fake master's routes that apply them
// once per key.

#include "FakeMaster.h"
#include "requests/RequestPath.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace faults {

inline const QString itemsT1 = QStringLiteral("/api/waiter/tables/T1/items");
inline const QString fireT1 = QStringLiteral("/api/waiter/tables/T1/fire");

inline QString bumpPath(int order) { return QStringLiteral("/api/kds/orders/o%1/bump").arg(order); }

inline QJsonObject itemsBody(const QString &writeId, int lines) {
    QJsonArray items;
    for (int i = 0; i < lines; ++i) items.append(QJsonObject{{"product_id", i + 1}, {"qty", 1}});
    return QJsonObject{
        {"table_id", "T1"}, {"items", items}, {"device_id", "device-7"}, {"write_id", writeId}};
}
inline QJsonObject fireBody(const QString &writeId) {
    return QJsonObject{
        {"table_id", "T1"}, {"include_held", false}, {"device_id", "device-7"}, {"write_id", writeId}};
}
inline QJsonObject bumpBody(int order) {
    return QJsonObject{{"order_id", QStringLiteral("o%1").arg(order)},
                       {"status", "served"},
                       {"device_id", "device-7"},
                       {"write_id", QStringLiteral("bump-%1").arg(order)}};
}

// Every route of the suite applies once per key; a bump of any order id is served by one prefix route.
inline void serveWrites(FakeMaster &master) {
    master.on("POST", itemsT1).handle(master.applyOncePerKey());
    master.on("POST", fireT1).handle(master.applyOncePerKey());
    master.onPrefix("POST", "/api/kds/orders/").handle(master.applyOncePerKey());
}

inline const RpcOptions queueable{.queueOnNetworkFailure = true};

inline bool isQueued(const std::optional<RpcOutcome> &outcome) {
    return outcome && outcome->delivery == RpcDelivery::queued && outcome->result.value("queued").toBool() &&
           outcome->result.value("success") == false;
}

} // namespace faults
