/*
 * Prices a product by trying each active, matching rule on its base price and keeping the lowest
 * result.
 */
#include "EffectivePrice.h"

#include <cmath>

namespace EffectivePrice {

double forProduct(const Product &product, const QList<PricingRule> &rules, const QDateTime &now) {
    const double base = product.priceTtc();
    // Written as a negation so that NaN, which fails every comparison, gives 0 as well.
    if (!(base > 0)) return 0;
    double best = base;
    bool lowered = false;
    for (const PricingRule &rule : rules) {
        if (!rule.isActiveAt(now) || !rule.matchesProduct(product)) continue;
        // Every rule starts from the base price, never from another's result.
        const double candidate = rule.applyToPrice(base);
        if (candidate < best) {
            best = candidate;
            lowered = true;
        }
    }
    if (!lowered) return base;
    return std::round(best * 100) / 100;
}

} // namespace EffectivePrice
