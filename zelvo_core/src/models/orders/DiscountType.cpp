#include "models/orders/DiscountType.h"

#include "utils/EnumText.h"

namespace DiscountTypes {

DiscountType fromString(const std::optional<QString> &text) {
    // Not lower-cased on purpose: the master writes the member name as it is.
    return text && *text == QLatin1String("amount") ? DiscountType::amount : DiscountType::percentage;
}

QString name(DiscountType t) { return enumtext::name(t); }

} // namespace DiscountTypes
