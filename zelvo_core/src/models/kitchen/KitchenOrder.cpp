#include "models/kitchen/KitchenOrder.h"

#include "utils/MapReader.h"

#include <QJsonArray>

using namespace mapread;

KitchenOrder KitchenOrder::fromMap(const QJsonObject &m) {
    // A ticket without a readable time is taken as sent now; the clock is read
    // only then (a read of the local clock costs as much as the rest of the
    // ticket).
    const std::optional<QDateTime> created = dateTime(get(m, "created_at"));
    Args a{.createdAt = created ? *created : ZelvoClock::now()};
    a.id = textOr(get(m, "id"), a.id);
    a.orderNumber = textOr(get(m, "order_number"), a.orderNumber);
    a.orderType = textOr(get(m, "order_type"), a.orderType);
    a.tableId = optText(get(m, "table_id"));
    a.tableName = optText(get(m, "table_name"));
    a.floorName = optText(get(m, "floor_name"));
    a.serverName = textOr(get(m, "server_name"), a.serverName);
    a.status = KitchenStatuses::fromString(optText(get(m, "status")));
    const QJsonValue items = get(m, "items");
    if (items.isArray()) {
        for (const QJsonValue &e : items.toArray()) {
            if (e.isObject()) a.items.append(KitchenOrderItem::fromMap(e.toObject()));
        }
    }
    a.tentNumber = optText(get(m, "tent_number"));
    a.generalNotes = optText(get(m, "general_notes"));
    a.guestCount = integerOr(get(m, "guest_count"), a.guestCount, "guest_count");
    // A blank station means "not set" here; the lines then decide.
    if (auto station = trimmedText(get(m, "station"))) a.station = KitchenStations::fromString(station);
    a.isVoidNotice = flagOneOrTrue(get(m, "is_void_notice"));
    a.voidReason = optText(get(m, "void_reason"));
    a.isPaid = flagOneOrTrue(get(m, "is_paid"));
    a.saleId = optText(get(m, "sale_id"));
    a.dailyCallNumber = optInteger(get(m, "daily_call_number"), "daily_call_number");
    a.showOnTv = flagOneOrTrue(get(m, "show_on_tv"));
    return KitchenOrder(std::move(a));
}

QJsonObject KitchenOrder::toMap() const {
    // QJsonObject keeps its keys sorted; the receivers read by key, so the
    // order of the keys in the text carries no meaning.
    QJsonObject m;
    m.insert("id", _fields.id);
    m.insert("order_number", _fields.orderNumber);
    m.insert("order_type", _fields.orderType);
    m.insert("table_id", orNull(_fields.tableId));
    m.insert("table_name", orNull(_fields.tableName));
    m.insert("floor_name", orNull(_fields.floorName));
    m.insert("server_name", _fields.serverName);
    m.insert("created_at", isoDateTime(_fields.createdAt));
    m.insert("status", KitchenStatuses::name(_fields.status));
    m.insert("tent_number", orNull(_fields.tentNumber));
    m.insert("general_notes", orNull(_fields.generalNotes));
    m.insert("guest_count", _fields.guestCount);
    m.insert("station", _fields.station ? QJsonValue(KitchenStations::name(*_fields.station))
                                        : QJsonValue(QJsonValue::Null));
    m.insert("is_void_notice", flagToInt(_fields.isVoidNotice));
    m.insert("void_reason", orNull(_fields.voidReason));
    m.insert("is_paid", flagToInt(_fields.isPaid));
    m.insert("sale_id", orNull(_fields.saleId));
    m.insert("daily_call_number", orNull(_fields.dailyCallNumber));
    m.insert("show_on_tv", flagToInt(_fields.showOnTv));
    return m;
}

QJsonObject KitchenOrder::toNetworkMap() const {
    QJsonObject m = toMap();
    QJsonArray items;
    for (const KitchenOrderItem &item : _fields.items) items.append(item.toMap());
    m.insert("items", items);
    return m;
}

KitchenOrder KitchenOrder::copyWith(const Changes &c) const {
    Args a = _fields;
    if (c.items) a.items = *c.items;
    if (c.status) a.status = *c.status;
    return KitchenOrder(std::move(a));
}

KitchenStation KitchenOrder::resolvedStation() const {
    if (_fields.station && *_fields.station != KitchenStation::all) return *_fields.station;
    if (_fields.items.isEmpty()) return KitchenStation::all;
    const KitchenStation first = _fields.items.first().station();
    for (const KitchenOrderItem &item : _fields.items) {
        if (item.station() != first) return KitchenStation::all;
    }
    return first;
}

qint64 KitchenOrder::elapsedMinutes(const std::optional<QDateTime> &now) const {
    // C++ integer division truncates toward zero, as the count must.
    return _fields.createdAt.msecsTo(now ? *now : ZelvoClock::now()) / 60000;
}
