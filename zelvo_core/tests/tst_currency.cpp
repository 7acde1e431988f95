/*
 * Checks how amounts of money become text: a decimal comma, no thousands separator, half cents
 * rounded away from zero, and no influence from the default QLocale. format() shows two decimals,
 * while formatCompact() leaves them out when the rounded amount is whole. Many rows sit on a half
 * cent or one bit beside it, where the stored binary value decides the result. The default symbol
 * and the default locale are shared by the whole process, so they are put back around every test.
 */
#include "utils/ZelvoCurrency.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The expected text of a whole number of cents, built without floating point.
QString centsText(qint64 cents) {
    // Padding to three digits guarantees one digit before the comma: 5 becomes "005" and then
    // "0,05", and -13 becomes "-0,13".
    const QString digits = QString::number(cents < 0 ? -cents : cents).rightJustified(3, QLatin1Char('0'));
    return (cents < 0 ? QStringLiteral("-") : QString()) + digits.left(digits.size() - 2) + QLatin1Char(',') +
           digits.right(2);
}
} // namespace

class TestCurrency : public QObject {
    Q_OBJECT
private slots:
    // Runs before any test could change it: a fresh process starts with DH.
    void initTestCase() { QCOMPARE(ZelvoCurrency::defaultSymbol(), QStringLiteral("DH")); }
    // Qt Test runs init() and cleanup() around every data row, not just once per slot, so no row
    // sees a symbol set by another.
    void init() { ZelvoCurrency::setDefaultSymbol(QStringLiteral("DH")); }
    // Also runs after a failed comparison has left the slot early, so a changed symbol or locale
    // cannot spread to later tests. From then on the default locale is C, whatever the machine
    // uses.
    void cleanup() {
        ZelvoCurrency::setDefaultSymbol(QStringLiteral("DH"));
        QLocale::setDefault(QLocale::c());
    }

    void format_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12.5") << 12.5 << "12,50 DH";
        QTest::newRow("negative rounds away") << -3.456 << "-3,46 DH";
        QTest::newRow("zero") << 0.0 << "0,00 DH";
        QTest::newRow("no thousands separator") << 1234567.891 << "1234567,89 DH";
        // .875 is exact in binary, so this is a true 87.5 cents and goes up to 88.
        QTest::newRow("large with exact half cent") << 98765432109.875 << "98765432109,88 DH";
        // Above 2^53 doubles are two apart, so the literal ending in 567 is stored as the even
        // neighbour ending in 568. The text shows the stored value.
        QTest::newRow("beyond 1e13 keeps every digit") << 12345678901234567.0 << "12345678901234568,00 DH";
        // Too large for a 64-bit integer, so an implementation that counts cents in a qint64 would
        // overflow here.
        QTest::newRow("1e20") << 1e20 << "100000000000000000000,00 DH";
        // Amounts that are not finite are shown as zero, never as "nan" or "inf".
        QTest::newRow("NaN") << notANumber << "0,00 DH";
        QTest::newRow("+inf") << inf << "0,00 DH";
        QTest::newRow("-inf") << -inf << "0,00 DH";

        // Exact binary halves.
        QTest::newRow("0.125") << 0.125 << "0,13 DH";
        // 12.5 cents become 13 on both sides of zero; rounding halves to even would give 12.
        QTest::newRow("-0.125") << -0.125 << "-0,13 DH";
        // Stored a hair below the half: the binary value decides.
        QTest::newRow("2.675") << 2.675 << "2,67 DH";
        // The stored value is about -2.6749999999999998. Multiplying by 100 in floating point
        // gives exactly -267.5 and would lead to -2,68, so scaling before rounding fails this row.
        QTest::newRow("-2.675") << -2.675 << "-2,67 DH";
        QTest::newRow("1.005") << 1.005 << "1,00 DH";
        QTest::newRow("11.995") << 11.995 << "11,99 DH";
        // Products and sums that land one bit off the half or the cent.
        QTest::newRow("1.15 x 3") << 1.15 * 3 << "3,45 DH";
        QTest::newRow("0.285 x 10") << 0.285 * 10 << "2,85 DH";
        // The sum is 0.9999999999999999, which cutting off instead of rounding would turn into
        // 0,99.
        QTest::newRow("0.1 summed ten times")
            << (0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1 + 0.1) << "1,00 DH";
        // Really below the half: no rounding up.
        QTest::newRow("2.6749") << 2.6749 << "2,67 DH";
        QTest::newRow("0.0049") << 0.0049 << "0,00 DH";
        // Unlike 1.005, this number is stored slightly above the half, so it rounds up.
        QTest::newRow("0.005") << 0.005 << "0,01 DH";
        QTest::newRow("-0.005") << -0.005 << "-0,01 DH";
        // 999.51 cents round to 1000, so the carry has to run through both decimals into the
        // units.
        QTest::newRow("carry into units") << 9.9951 << "10,00 DH";
        QTest::newRow("carry into a new digit") << 999.999 << "1000,00 DH";
        QTest::newRow("tiny") << 1e-9 << "0,00 DH";

        // Nothing owed carries no minus sign.
        QTest::newRow("-0.001") << -0.001 << "0,00 DH";
        // Negative zero equals zero but has its sign bit set, so a sign taken from that bit would
        // print a minus.
        QTest::newRow("-0.0") << -0.0 << "0,00 DH";
    }
    void format() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(ZelvoCurrency::format(amount), expected);
    }

    void everyCentAndExactHalf() {
        // Each k/100 shows k cents whatever the binary rounding of the
        // division; k + 1/8 (an exact binary half cent) rounds away from zero.
        for (qint64 k = 0; k <= 100000; ++k) {
            // Covers 0,00 to 1000,00 in steps of one cent. The null symbol leaves only the number,
            // which is what centsText builds.
            const QString centText = ZelvoCurrency::format(double(k) / 100.0, QString());
            if (centText != centsText(k)) QFAIL(qPrintable(QStringLiteral("k=%1: %2").arg(k).arg(centText)));
            const double half = double(k) + 0.125;
            // k + 0.125 is 100k + 12.5 cents, which rounds to 100k + 13. For k = 7, 7.125 gives
            // "7,13" and -7.125 gives "-7,13".
            if (ZelvoCurrency::format(half, QString()) != centsText(100 * k + 13) ||
                ZelvoCurrency::format(-half, QString()) != centsText(-(100 * k + 13))) {
                QFAIL(qPrintable(QStringLiteral("k=%1 half").arg(k)));
            }
        }
    }

    void symbol_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "12,50";
        // A null QString still counts as a symbol that was given, namely none. Only std::nullopt
        // or a left-out argument brings in the default symbol. No space is left behind the number.
        QTest::newRow("null text") << QString() << "12,50";
        QTest::newRow("blank") << "   "
                               << "12,50";
        QTest::newRow("padded") << "  EUR "
                                << "12,50 EUR";
        QTest::newRow("non-latin") << QStringLiteral("د.م.") << QStringLiteral("12,50 د.م.");
    }
    // 12.5 has cents to show, so the full and the compact form must give the same text.
    void symbol() {
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        QCOMPARE(ZelvoCurrency::format(12.5, symbol), expected);
        QCOMPARE(ZelvoCurrency::formatCompact(12.5, symbol), expected);
    }

    // A symbol passed by the caller wins over the default. The compact calls pass theirs each
    // time, so the "DH" one is not affected by "MAD".
    void defaultSymbolAppliesOnlyToFormat() {
        ZelvoCurrency::setDefaultSymbol(QStringLiteral("MAD"));
        QCOMPARE(ZelvoCurrency::format(7), QStringLiteral("7,00 MAD"));
        QCOMPARE(ZelvoCurrency::format(7, std::nullopt), QStringLiteral("7,00 MAD"));
        QCOMPARE(ZelvoCurrency::format(7, QStringLiteral("EUR")), QStringLiteral("7,00 EUR"));
        QCOMPARE(ZelvoCurrency::formatCompact(7, QStringLiteral("DH")), QStringLiteral("7 DH"));
        QCOMPARE(ZelvoCurrency::formatCompact(7, QString()), QStringLiteral("7"));
        // The default symbol is trimmed when used.
        ZelvoCurrency::setDefaultSymbol(QStringLiteral(" EUR "));
        QCOMPARE(ZelvoCurrency::format(7), QStringLiteral("7,00 EUR"));
    }

    void formatCompact_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 12.0 << "12 DH";
        // 12.004 rounds to 12,00, and the decimals are dropped because the rounded amount is
        // whole, not the original one.
        QTest::newRow("just above whole") << 12.004 << "12 DH";
        QTest::newRow("just below whole") << 11.996 << "12 DH";
        QTest::newRow("one cent") << 12.01 << "12,01 DH";
        QTest::newRow("half") << 12.5 << "12,50 DH";
        // Rounds to zero, and the minus sign goes with the cents.
        QTest::newRow("-0.001") << -0.001 << "0 DH";
        QTest::newRow("-0.004") << -0.004 << "0 DH";
        // Rounds to -4,00 first, then loses its decimals but keeps its sign.
        QTest::newRow("negative whole") << -3.999 << "-4 DH";
        QTest::newRow("negative cents") << -3.5 << "-3,50 DH";
        QTest::newRow("NaN") << notANumber << "0 DH";
        QTest::newRow("-inf") << -inf << "0 DH";
        // Within half a cent of a whole number, measured on the binary value.
        QTest::newRow("11.995") << 11.995 << "11,99 DH";
        // Stored slightly above the half, so it becomes 12,01 and keeps its decimals, whereas
        // 12.004 is shown as 12.
        QTest::newRow("12.005") << 12.005 << "12,01 DH";
        QTest::newRow("2.675") << 2.675 << "2,67 DH";
        QTest::newRow("large whole") << 1e15 << "1000000000000000 DH";
        QTest::newRow("large with cents") << 98765432109.875 << "98765432109,88 DH";
    }
    void formatCompact() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(ZelvoCurrency::formatCompact(amount, QStringLiteral("DH")), expected);
    }

    void compactWithEmptySymbol() {
        QCOMPARE(ZelvoCurrency::formatCompact(3, QString()), QStringLiteral("3"));
    }

    // These locales differ in what they would change: ar_EG writes other digits, de_DE groups with
    // points, and en_US groups with commas and uses a decimal point.
    void ignoresDefaultLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar_MA") << "ar_MA";
        QTest::newRow("ar_EG") << "ar_EG";
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("en_US") << "en_US";
    }
    // The amount has seven digits before the comma and cents after it, so a locale's grouping,
    // decimal sign or digits would all show. cleanup() undoes the locale after each row.
    void ignoresDefaultLocale() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(ZelvoCurrency::format(1234567.891), QStringLiteral("1234567,89 DH"));
        QCOMPARE(ZelvoCurrency::format(-0.125), QStringLiteral("-0,13 DH"));
        QCOMPARE(ZelvoCurrency::formatCompact(1234567, QStringLiteral("DH")), QStringLiteral("1234567 DH"));
    }
};

QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
