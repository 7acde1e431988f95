#pragma once

#include <QString>

#include <optional>

// Which of an order line's two discount fields applies.
enum class DiscountType { percentage, amount };

namespace DiscountTypes {
// Reads a discount kind: exactly "amount" (case counts) gives amount; anything
// else, no text included, gives percentage.
DiscountType fromString(const std::optional<QString> &text);
QString name(DiscountType t);
} // namespace DiscountTypes
