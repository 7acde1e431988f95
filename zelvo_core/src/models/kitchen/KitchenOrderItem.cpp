/*
 * Reads one line of a kitchen ticket from a map and writes it back under the same keys. The chosen
 * options are the special case: they travel as JSON text inside a string, which toMap produces and
 * readModifiers decodes. The other fields are converted one by one, with the defaults of Args as
 * fallbacks.
 */
#include "models/kitchen/KitchenOrderItem.h"

#include "utils/MapReader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

using namespace mapread;

namespace {

// The options travel as the text of a JSON array. Anything else (an object,
// broken JSON, or a list sent in place of its text) carries no options we can
// trust, and the line is still worth showing, so it reads as none.
QStringList readModifiers(const FieldValue &v) {
    if (isAbsent(v) || v.isArray()) return {};
    // Kept as a named local so that it lives as long as the reference taken from it on the next
    // line.
    const NestedJson nested(v);
    const FieldValue &decoded = nested.value();
    if (!decoded.isArray()) return {};
    QStringList out;
    // Entries that are not text are kept in their text form, so the number of options matches the
    // array.
    for (const FieldValue &e : decoded.toArray()) out << textForm(e);
    return out;
}

} // namespace

KitchenOrderItem KitchenOrderItem::fromFields(const FieldMap &m) {
    Args a;
    a.id = textOr(get(m, "id"_L1), a.id);
    a.kitchenOrderId = textOr(get(m, "kitchen_order_id"_L1), a.kitchenOrderId);
    a.productId = integerOr(get(m, "product_id"_L1), a.productId, "product_id"_L1);
    a.productRef = textOr(get(m, "product_ref"_L1), a.productRef);
    a.productLabel = textOr(get(m, "product_label"_L1), a.productLabel);
    // A line without a quantity counts as 1, the default in Args, not as 0.
    a.quantity = numberOr(get(m, "quantity"_L1), a.quantity, "quantity"_L1);
    a.course = enumFromField(get(m, "course"_L1), &CourseTypes::fromString);
    a.status = enumFromField(get(m, "status"_L1), &KitchenStatuses::fromString);
    a.modifiers = readModifiers(get(m, "modifiers_json"_L1));
    a.notes = optText(get(m, "notes"_L1));
    // A line always has a station: a missing or blank one gives hotKitchen, unlike the ticket's
    // own station, which can be none. Such a line beside one for bar makes resolvedStation return
    // all for a ticket with no station of its own.
    a.station = enumFromField(get(m, "station"_L1), &KitchenStations::fromString);
    a.preparedAt = dateTime(get(m, "prepared_at"_L1));
    return KitchenOrderItem(std::move(a));
}

QJsonObject KitchenOrderItem::toMap() const {
    QJsonObject m;
    m.insert("id"_L1, _fields.id);
    m.insert("kitchen_order_id"_L1, _fields.kitchenOrderId);
    m.insert("product_id"_L1, _fields.productId);
    m.insert("product_ref"_L1, _fields.productRef);
    m.insert("product_label"_L1, _fields.productLabel);
    m.insert("quantity"_L1, _fields.quantity);
    m.insert("course"_L1, CourseTypes::name(_fields.course));
    m.insert("status"_L1, KitchenStatuses::name(_fields.status));
    // Must stay text: readModifiers returns no options for a real array. An empty list is written
    // as "[]" and read back as empty.
    m.insert("modifiers_json"_L1, compactJson(QJsonArray::fromStringList(_fields.modifiers)));
    m.insert("notes"_L1, orNull(_fields.notes));
    m.insert("station"_L1, KitchenStations::name(_fields.station));
    m.insert("prepared_at"_L1, isoOrNull(_fields.preparedAt));
    return m;
}

// Any status may follow any other; nothing is checked here. Moving a line from ready back to
// preparing without a time keeps the old preparedAt.
KitchenOrderItem KitchenOrderItem::copyWith(KitchenStatus status,
                                            const std::optional<QDateTime> &preparedAt) const {
    Args a = _fields;
    a.status = status;
    if (preparedAt) a.preparedAt = preparedAt;
    return KitchenOrderItem(std::move(a));
}
