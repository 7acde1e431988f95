#include "models/orders/DiscountType.h"

namespace DiscountTypes {

DiscountType fromString(const std::optional<QString> &text) {
    // Not lower-cased on purpose: the master writes the member name as it is.
    return text && *text == QLatin1String("amount") ? DiscountType::amount : DiscountType::percentage;
}

QString name(DiscountType t) {
    return t == DiscountType::amount ? QStringLiteral("amount") : QStringLiteral("percentage");
}

} // namespace DiscountTypes
