#include "ZelvoCurrency.h"

#include <cmath>

namespace {

QString &defaultSymbolStore() {
    static QString symbol = QStringLiteral("DH");
    return symbol;
}

QString withSymbol(const QString &amountText, const QString &symbol) {
    const QString s = symbol.trimmed();
    if (s.isEmpty()) return amountText;
    return amountText + QLatin1Char(' ') + s;
}

} // namespace

QString ZelvoCurrency::defaultSymbol() {
    return defaultSymbolStore();
}

void ZelvoCurrency::setDefaultSymbol(const QString &symbol) {
    defaultSymbolStore() = symbol;
}

QString ZelvoCurrency::twoDecimalText(double amount) {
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
        text.insert(text.size() - 2, QLatin1Char(','));
        // A minus in front of nothing owed (-0.001 shows 0,00) reads as a refund.
        if (cents == 0) return text;
    } else {
        // No fraction of a cent is left to round at this magnitude.
        text = QString::number(a, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (std::signbit(amount)) text.prepend(QLatin1Char('-'));
    return text;
}

QString ZelvoCurrency::format(double amount, const std::optional<QString> &symbol) {
    return withSymbol(twoDecimalText(amount), symbol ? *symbol : defaultSymbol());
}

QString ZelvoCurrency::formatCompact(double amount, const QString &symbol) {
    if (!std::isfinite(amount)) amount = 0.0;
    const double whole = std::round(amount); // halves away from zero
    if (std::fabs(amount - whole) < 0.005) {
        const QString text = whole == 0.0 ? QStringLiteral("0") : QString::number(whole, 'f', 0);
        return withSymbol(text, symbol);
    }
    return withSymbol(twoDecimalText(amount), symbol);
}
