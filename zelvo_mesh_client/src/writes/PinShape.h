#pragma once

#include <QString>

namespace PinShape {

// 4 to 8 ASCII digits and nothing else. QChar::isDigit (and Unicode \d) would
// also take Arabic-Indic or full-width digits, which the terminal gets when it
// runs in ar_MA and which no master PIN contains.
bool isFourToEightAsciiDigits(const QString &pin);

} // namespace PinShape
