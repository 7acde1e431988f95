/*
 * Builds money text in two steps, first the number with its comma and then the symbol. The default
 * symbol is a process-wide value that starts as "DH" and is read at each format() call without a
 * symbol.
 */
#include "ZelvoCurrency.h"

#include "utils/DecimalText.h"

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

QString ZelvoCurrency::defaultSymbol() { return defaultSymbolStore(); }

void ZelvoCurrency::setDefaultSymbol(const QString &symbol) { defaultSymbolStore() = symbol; }

QString ZelvoCurrency::twoDecimalText(double amount) {
    return DecimalText::twoDecimals(amount).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString ZelvoCurrency::format(double amount, const std::optional<QString> &symbol) {
    return withSymbol(twoDecimalText(amount), symbol ? *symbol : defaultSymbol());
}

QString ZelvoCurrency::formatCompact(double amount, const QString &symbol) {
    if (!std::isfinite(amount)) amount = 0.0;
    const double whole = std::round(amount); // halves away from zero
    // 11.996 is 0.004 away from 12 and shows "12"; 12.01 keeps its cents.
    if (std::fabs(amount - whole) < 0.005) {
        // -0.004 rounds to negative zero, which equals 0.0, so the fixed text avoids "-0".
        const QString text = whole == 0.0 ? QStringLiteral("0") : QString::number(whole, 'f', 0);
        return withSymbol(text, symbol);
    }
    return withSymbol(twoDecimalText(amount), symbol);
}
