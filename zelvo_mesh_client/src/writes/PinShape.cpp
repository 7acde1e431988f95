/*
 * Checks the length first, then compares each character with the ASCII range 0 to 9.
 */
#include "PinShape.h"

namespace PinShape {

bool isFourToEightAsciiDigits(const QString &pin) {
    if (pin.size() < 4 || pin.size() > 8) return false;
    for (const QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

} // namespace PinShape
