#pragma once

#include "models/catalogue/PricingRule.h"
#include "models/catalogue/Product.h"

#include <QDateTime>
#include <QList>

namespace EffectivePrice {

// The unit price, tax included, at which a product is added to a table at
// `now` (local time): the lowest price that any active rule matching the
// product gives from the base price, rounded to cents with halves away from
// zero; the base price unrounded when no rule lowers it; 0 for a base of 0 or
// less (or not a number). One pass over the rules, nothing cached.
double forProduct(const Product &product, const QList<PricingRule> &rules, const QDateTime &now);

} // namespace EffectivePrice
