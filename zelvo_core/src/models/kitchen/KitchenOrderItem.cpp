#include "models/kitchen/KitchenOrderItem.h"

#include "utils/MapReader.h"

#include <QJsonArray>

using namespace mapread;

namespace {

// The options travel as the text of a JSON array. Anything else (an object,
// broken JSON, or a list sent in place of its text) carries no options we can
// trust, and the line is still worth showing, so it reads as none.
QStringList readModifiers(const QJsonValue &v) {
    if (isAbsent(v) || v.isArray()) return {};
    const QJsonValue decoded = decodeJson(textForm(v));
    if (!decoded.isArray()) return {};
    QStringList out;
    for (const QJsonValue &e : decoded.toArray()) out << textForm(e);
    return out;
}

} // namespace

KitchenOrderItem KitchenOrderItem::fromMap(const QJsonObject &m) {
    Args a;
    a.id = textOr(get(m, "id"), a.id);
    a.kitchenOrderId = textOr(get(m, "kitchen_order_id"), a.kitchenOrderId);
    a.productId = integerOr(get(m, "product_id"), a.productId, "product_id");
    a.productRef = textOr(get(m, "product_ref"), a.productRef);
    a.productLabel = textOr(get(m, "product_label"), a.productLabel);
    a.quantity = numberOr(get(m, "quantity"), a.quantity, "quantity");
    a.course = CourseTypes::fromString(optText(get(m, "course")));
    a.status = KitchenStatuses::fromString(optText(get(m, "status")));
    a.modifiers = readModifiers(get(m, "modifiers_json"));
    a.notes = optText(get(m, "notes"));
    a.station = KitchenStations::fromString(optText(get(m, "station")));
    a.preparedAt = dateTime(get(m, "prepared_at"));
    return KitchenOrderItem(std::move(a));
}

QJsonObject KitchenOrderItem::toMap() const {
    QJsonObject m;
    m.insert("id", _fields.id);
    m.insert("kitchen_order_id", _fields.kitchenOrderId);
    m.insert("product_id", _fields.productId);
    m.insert("product_ref", _fields.productRef);
    m.insert("product_label", _fields.productLabel);
    m.insert("quantity", _fields.quantity);
    m.insert("course", CourseTypes::name(_fields.course));
    m.insert("status", KitchenStatuses::name(_fields.status));
    m.insert("modifiers_json", compactJson(QJsonArray::fromStringList(_fields.modifiers)));
    m.insert("notes", orNull(_fields.notes));
    m.insert("station", KitchenStations::name(_fields.station));
    m.insert("prepared_at", isoOrNull(_fields.preparedAt));
    return m;
}

KitchenOrderItem KitchenOrderItem::copyWith(KitchenStatus status,
                                            const std::optional<QDateTime> &preparedAt) const {
    Args a = _fields;
    a.status = status;
    if (preparedAt) a.preparedAt = preparedAt;
    return KitchenOrderItem(std::move(a));
}
