#include "models/catalogue/ProductModifier.h"

#include "utils/MapReader.h"

#include <utility>

using namespace mapread;

ProductModifier::ProductModifier(Fields fields)
    : _f(std::move(fields)) {}

ProductModifier ProductModifier::fromMap(const QJsonObject &m) {
    Fields f;
    f.id = textOr(get(m, QStringLiteral("id")), QString());
    f.groupId = textOr(get(m, QStringLiteral("group_id")), QString());
    f.name = textOr(get(m, QStringLiteral("name")), QString());
    f.priceDelta = numberOr(get(m, QStringLiteral("price_delta")), 0, QStringLiteral("price_delta"));
    f.isDefault =
        flagTrueUnlessZeroStrict(get(m, QStringLiteral("is_default")), QStringLiteral("is_default"));
    f.maxQty = integerOr(get(m, QStringLiteral("max_qty")), 1, QStringLiteral("max_qty"));
    return ProductModifier(std::move(f));
}

QJsonObject ProductModifier::toMap() const {
    QJsonObject m;
    m.insert(QStringLiteral("id"), _f.id);
    m.insert(QStringLiteral("group_id"), _f.groupId);
    m.insert(QStringLiteral("name"), _f.name);
    m.insert(QStringLiteral("price_delta"), _f.priceDelta);
    m.insert(QStringLiteral("is_default"), flagToInt(_f.isDefault));
    m.insert(QStringLiteral("max_qty"), _f.maxQty);
    return m;
}
