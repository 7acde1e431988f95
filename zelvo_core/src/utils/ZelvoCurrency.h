#pragma once

#include <QString>

#include <optional>

// Money as the screens show it: two decimals with a comma, a blank, then the
// currency symbol ("12,50 DH"). Never goes through QLocale: the terminal also
// runs in ar_MA, whose digits and separators the master's receipts do not use.
//
// Rounding is to the cent from the exact binary value, halves away from zero:
// 0.125 (an exact half) shows 0,13, while 2.675, stored a hair below the half,
// shows 2,67.
class ZelvoCurrency {
public:
    ZelvoCurrency() = delete;

    // The symbol used when format() gets none. Shared by the whole process;
    // only the link client writes it (from the master's announced currency).
    static QString defaultSymbol();
    static void setDefaultSymbol(const QString &symbol);

    // "<amount>,<cents> <symbol>". Without a symbol the default one applies; a
    // given blank symbol leaves the text without one. NaN and infinities show
    // as 0.
    static QString format(double amount, const std::optional<QString> &symbol = std::nullopt);

    // An amount within half a cent of a whole number shows as that number
    // ("12 DH"), otherwise as format() would. The symbol is always the one
    // passed; the default symbol is never read.
    static QString formatCompact(double amount, const QString &symbol);

    // The two-decimal text alone ("-3,46"), without symbol. An amount that
    // rounds to zero carries no minus sign.
    static QString twoDecimalText(double amount);
};
