#include "DecimalText.h"

#include <cmath>

namespace DecimalText {

QString twoDecimals(double amount) {
    if (!std::isfinite(amount)) amount = 0.0;
    const double a = std::fabs(amount);
    QString text;
    // Below 2^53 cents the whole number of cents is exact in a double, so the
    // rounding can be decided on the exact binary value.
    if (a * 100.0 < 9007199254740992.0) {
        const double p = a * 100.0;
        const double rest = std::fma(a, 100.0, -p); // a * 100 is exactly p + rest
        const double whole = std::floor(p);
        const double frac = p - whole;
        const bool up = frac > 0.5 || (frac == 0.5 && rest >= 0.0);
        const qint64 cents = static_cast<qint64>(whole) + (up ? 1 : 0);
        text = QString::number(cents).rightJustified(3, QLatin1Char('0'));
        text.insert(text.size() - 2, QLatin1Char('.'));
        // A minus in front of nothing (-0.001 gives 0.00) would read as a refund.
        if (cents == 0) return text;
    } else {
        // No fraction of a cent is left to round at this magnitude.
        text = QString::number(a, 'f', 2);
    }
    if (std::signbit(amount)) text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace DecimalText
