#include "models/catalogue/ComboSlot.h"

#include "utils/MapReader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

ComboSlot ComboSlot::fromFields(const FieldMap &map) {
    using mapread::get;
    const ComboSlot d;
    ComboSlot s;
    s._name = mapread::textOr(get(map, "name"_L1), d._name);
    s._allowedCategory = mapread::optText(get(map, "allowed_category"_L1));

    const FieldValue ids = get(map, "allowed_product_ids"_L1);
    if (!ids.isUndefined() && !ids.isArray()) {
        throw MapReadError(QStringLiteral("allowed_product_ids"), QStringLiteral("a list"));
    }
    for (const FieldValue &item : ids.toArray()) {
        // An item that is not an id (0, negative, unreadable) offers nothing.
        const qint64 id = mapread::integerOrIntegerText(item).value_or(0);
        if (id > 0) s._allowedProductIds.append(id);
    }

    s._isRequired = mapread::flagFalseOnlyForFalse(get(map, "is_required"_L1), true);
    // The terminal orders one product per slot; a quantity that is not a
    // number still means the slot is malformed.
    mapread::numberOr(get(map, "quantity"_L1), 0, "quantity"_L1);
    return s;
}
