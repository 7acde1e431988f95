#pragma once

#include <QString>

namespace DecimalText {
// Fixed notation with exactly two decimals and a "." separator, rounded from
// the exact binary value with halves away from zero (0.125 gives 0.13, 2.675,
// stored a hair below, gives 2.67). Zero carries no minus sign. Never goes
// through QLocale.
QString twoDecimals(double amount);
} // namespace DecimalText
