/*
 * Reads a kitchen ticket from a map, writes it back, and derives its station and its age. Reading
 * fills an Args value field by field and moves it into the ticket; changes go through copyWith,
 * which returns a new ticket. There are two written forms: toMap leaves the lines out, and
 * toNetworkMap builds on it and adds them, so a ticket read from the first form has no lines. Each
 * line is read and written by KitchenOrderItem.
 */
#include "models/kitchen/KitchenOrder.h"

#include "utils/MapReader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

using namespace mapread;

KitchenOrder KitchenOrder::fromFields(const FieldMap &m) {
    // A ticket without a readable time is taken as sent now; the clock is read
    // only then (a read of the local clock costs as much as the rest of the
    // ticket).
    const std::optional<QDateTime> created = dateTime(get(m, "created_at"_L1));
    // Naming createdAt here replaces the member's default, which would itself read the clock.
    // Declaring a plain Args and assigning createdAt afterwards would read the clock for every
    // ticket. The other members keep their defaults and serve below as fallbacks, so a missing
    // order number stays "#01".
    Args a{.createdAt = created ? *created : ZelvoClock::now()};
    a.id = textOr(get(m, "id"_L1), a.id);
    a.orderNumber = textOr(get(m, "order_number"_L1), a.orderNumber);
    a.orderType = textOr(get(m, "order_type"_L1), a.orderType);
    a.tableId = optText(get(m, "table_id"_L1));
    a.tableName = optText(get(m, "table_name"_L1));
    a.floorName = optText(get(m, "floor_name"_L1));
    a.serverName = textOr(get(m, "server_name"_L1), a.serverName);
    a.status = enumFromField(get(m, "status"_L1), &KitchenStatuses::fromString);
    const FieldValue items = get(m, "items"_L1);
    // Anything but an array leaves the ticket without lines, and entries that are not objects are
    // skipped: an object, the number 5 and another object give two lines. A MapReadError from a
    // line is not caught here, so one bad quantity stops the whole ticket from being read.
    if (items.isArray()) {
        for (const FieldValue &e : items.toArray()) {
            if (e.isObject()) a.items.append(KitchenOrderItem::fromFields(e.toObject()));
        }
    }
    a.tentNumber = optText(get(m, "tent_number"_L1));
    a.generalNotes = optText(get(m, "general_notes"_L1));
    a.guestCount = integerOr(get(m, "guest_count"_L1), a.guestCount, "guest_count"_L1);
    // A blank station means "not set" here; the lines then decide.
    if (auto station = trimmedText(get(m, "station"_L1))) a.station = KitchenStations::fromString(station);
    a.isVoidNotice = flagOneOrTrue(get(m, "is_void_notice"_L1));
    a.voidReason = optText(get(m, "void_reason"_L1));
    a.isPaid = flagOneOrTrue(get(m, "is_paid"_L1));
    a.saleId = optText(get(m, "sale_id"_L1));
    a.dailyCallNumber = optInteger(get(m, "daily_call_number"_L1), "daily_call_number"_L1);
    a.showOnTv = flagOneOrTrue(get(m, "show_on_tv"_L1));
    return KitchenOrder(std::move(a));
}

QJsonObject KitchenOrder::toMap() const {
    // QJsonObject keeps its keys sorted; the receivers read by key, so the
    // order of the keys in the text carries no meaning.
    QJsonObject m;
    m.insert("id"_L1, _fields.id);
    m.insert("order_number"_L1, _fields.orderNumber);
    m.insert("order_type"_L1, _fields.orderType);
    m.insert("table_id"_L1, orNull(_fields.tableId));
    m.insert("table_name"_L1, orNull(_fields.tableName));
    m.insert("floor_name"_L1, orNull(_fields.floorName));
    m.insert("server_name"_L1, _fields.serverName);
    m.insert("created_at"_L1, isoDateTime(_fields.createdAt));
    m.insert("status"_L1, KitchenStatuses::name(_fields.status));
    m.insert("tent_number"_L1, orNull(_fields.tentNumber));
    m.insert("general_notes"_L1, orNull(_fields.generalNotes));
    m.insert("guest_count"_L1, _fields.guestCount);
    // None is written as null, so it is read back as none and not as hotKitchen. Both branches are
    // wrapped in QJsonValue because the conditional needs one common type.
    m.insert("station"_L1, _fields.station ? QJsonValue(KitchenStations::name(*_fields.station))
                                           : QJsonValue(QJsonValue::Null));
    m.insert("is_void_notice"_L1, flagToInt(_fields.isVoidNotice));
    m.insert("void_reason"_L1, orNull(_fields.voidReason));
    m.insert("is_paid"_L1, flagToInt(_fields.isPaid));
    m.insert("sale_id"_L1, orNull(_fields.saleId));
    m.insert("daily_call_number"_L1, orNull(_fields.dailyCallNumber));
    m.insert("show_on_tv"_L1, flagToInt(_fields.showOnTv));
    return m;
}

// Uses the key that fromFields reads, so the receiver gets the lines back. A ticket without lines
// still carries an empty array.
QJsonObject KitchenOrder::toNetworkMap() const {
    QJsonObject m = toMap();
    QJsonArray items;
    for (const KitchenOrderItem &item : _fields.items) items.append(item.toMap());
    m.insert("items"_L1, items);
    return m;
}

// A field of Changes left empty keeps the current value. An optional that holds an empty list is
// still a given value, so it removes all lines. The send time is copied, so the ticket's age
// carries on.
KitchenOrder KitchenOrder::copyWith(const Changes &c) const {
    Args a = _fields;
    if (c.items) a.items = *c.items;
    if (c.status) a.status = *c.status;
    return KitchenOrder(std::move(a));
}

// With no station, or with all, two lines for bar give bar, while one for bar and one for pizza
// give all. The test for an empty list must come before first(), which needs at least one element.
KitchenStation KitchenOrder::resolvedStation() const {
    if (_fields.station && *_fields.station != KitchenStation::all) return *_fields.station;
    if (_fields.items.isEmpty()) return KitchenStation::all;
    const KitchenStation first = _fields.items.first().station();
    for (const KitchenOrderItem &item : _fields.items) {
        if (item.station() != first) return KitchenStation::all;
    }
    return first;
}

// For example, 59999 ms give 0 and 90000 ms give 1. A ticket dated 30 seconds ahead of the clock
// gives 0, and one dated 90 seconds ahead gives -1, so callers must accept negative values.
qint64 KitchenOrder::elapsedMinutes(const std::optional<QDateTime> &now) const {
    // C++ integer division truncates toward zero, as the count must.
    return _fields.createdAt.msecsTo(now ? *now : ZelvoClock::now()) / 60000;
}
