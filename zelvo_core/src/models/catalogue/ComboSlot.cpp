#include "models/catalogue/ComboSlot.h"

#include "utils/MapReader.h"

#include <QJsonArray>

ComboSlot ComboSlot::fromMap(const QJsonObject &map) {
    using mapread::get;
    const ComboSlot d;
    ComboSlot s;
    s._name = mapread::textOr(get(map, QStringLiteral("name")), d._name);
    s._allowedCategory = mapread::optText(get(map, QStringLiteral("allowed_category")));

    const QJsonValue ids = get(map, QStringLiteral("allowed_product_ids"));
    if (!ids.isUndefined() && !ids.isArray()) {
        throw MapReadError(QStringLiteral("allowed_product_ids"), QStringLiteral("a list"));
    }
    for (const QJsonValue &item : ids.toArray()) {
        // An item that is not an id (0, negative, unreadable) offers nothing.
        const qint64 id = mapread::integerOrIntegerText(item).value_or(0);
        if (id > 0) s._allowedProductIds.append(id);
    }

    s._isRequired = mapread::flagFalseOnlyForFalse(get(map, QStringLiteral("is_required")), true);
    // The terminal orders one product per slot; a quantity that is not a
    // number still means the slot is malformed.
    mapread::numberOr(get(map, QStringLiteral("quantity")), 0, QStringLiteral("quantity"));
    return s;
}
