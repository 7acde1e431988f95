#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace DiscountTypes {
Q_NAMESPACE
// Which of an order line's two discount fields applies.
enum class DiscountType { percentage, amount };
Q_ENUM_NS(DiscountType)
// Reads a discount kind: exactly "amount" (case counts) gives amount; anything
// else, no text included, gives percentage.
DiscountType fromString(const std::optional<QString> &text);
QString name(DiscountType t);
} // namespace DiscountTypes
using DiscountTypes::DiscountType;
