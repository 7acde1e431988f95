/*
 * Reads a modifier option from a field map and writes it back under the same six keys. Missing
 * texts become empty, and a missing price change or maximum quantity becomes 0 or 1.
 */
#include "models/catalogue/ProductModifier.h"

#include "utils/MapReader.h"

#include <utility>

using namespace Qt::StringLiterals;

using namespace mapread;

ProductModifier::ProductModifier(Fields fields)
    : _f(std::move(fields)) {}

ProductModifier ProductModifier::fromFields(const FieldMap &m) {
    Fields f;
    f.id = textOr(get(m, "id"_L1), QString());
    f.groupId = textOr(get(m, "group_id"_L1), QString());
    f.name = textOr(get(m, "name"_L1), QString());
    f.priceDelta = numberOr(get(m, "price_delta"_L1), 0, "price_delta"_L1);
    f.isDefault = flagTrueUnlessZeroStrict(get(m, "is_default"_L1), "is_default"_L1);
    f.maxQty = integerOr(get(m, "max_qty"_L1), 1, "max_qty"_L1);
    return ProductModifier(std::move(f));
}

QJsonObject ProductModifier::toMap() const {
    QJsonObject m;
    m.insert(QStringLiteral("id"), _f.id);
    m.insert(QStringLiteral("group_id"), _f.groupId);
    m.insert(QStringLiteral("name"), _f.name);
    m.insert(QStringLiteral("price_delta"), _f.priceDelta);
    // Written as 1 or 0 rather than as a JSON boolean, because fromFields accepts only an integer
    // for this key.
    m.insert(QStringLiteral("is_default"), flagToInt(_f.isDefault));
    m.insert(QStringLiteral("max_qty"), _f.maxQty);
    return m;
}
