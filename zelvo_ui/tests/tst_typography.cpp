// The kit's font and its tabular figures.
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>

// Checks the bundled font and the text styles built on it. The first test loads the fonts and asks
// which family is really in use; the width test then measures digits with the font a style
// produces, for sizes and weights given in a table. The last test follows each value put into a
// style to the QFont that comes out.
class TestTypography : public QObject {
    Q_OBJECT
private slots:
    void bundledFontIsUsed() {
        QVERIFY(ZelvoTypography::ensureFontsLoaded());
        const QFontInfo info(ZelvoTypography::font(16));
        // QFontInfo describes the font that was matched, not the one asked for, so a silent
        // fallback would show here as another family.
        QCOMPARE(info.family(), QStringLiteral("Roboto"));
    }

    void digitsHaveOneAdvanceWidth_data() {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        QTest::newRow("13.5 semi-bold (message bar)") << 13.5 << int(QFont::DemiBold);
        QTest::newRow("15 regular") << 15.0 << int(QFont::Normal);
        QTest::newRow("22 medium (PIN keys)") << 22.0 << int(QFont::Medium);
        QTest::newRow("28 bold (amounts)") << 28.0 << int(QFont::Bold);
    }
    void digitsHaveOneAdvanceWidth() {
        QFETCH(qreal, size);
        QFETCH(int, weight);
        const ZelvoTextStyle style =
            ZelvoTypography::tabularFigures(std::nullopt, size, {.fontWeight = QFont::Weight(weight)});
        const QFontMetricsF metrics(style.font());
        const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
        // Without this, a font that measures nothing would pass, as all widths would be an equal
        // zero.
        QVERIFY(zero > 0);
        // Starts at '1' because '0' is the reference width.
        for (char digit = '1'; digit <= '9'; ++digit) {
            QCOMPARE(metrics.horizontalAdvance(QLatin1Char(digit)), zero);
        }
        // Whole amounts line up too: "11,11" is as wide as "88,88".
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("11,11")),
                 metrics.horizontalAdvance(QStringLiteral("88,88")));
    }

    void styleCarriesItsValues() {
        const ZelvoTextStyle style = ZelvoPalette::tabularFigures(QFont::Bold, 18, QColor(0xFF059669), 0.5,
                                                                  ZelvoTextDecoration::lineThrough);
        QVERIFY(style.tabularFigures);
        // The style's colour is optional, so the expected value is wrapped too; an absent colour
        // would not be equal to it.
        QCOMPARE(style.color, std::optional<QColor>(QColor(0xFF059669)));
        QCOMPARE(style.fontSize, 18.0);
        const QFont font = style.font();
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(font.strikeOut());
        // lineThrough must set the strike-out alone.
        QVERIFY(!font.underline());
        QCOMPARE(font.letterSpacing(), 0.5);
        // Sizes are pixels: 18 taken as points would give 24 pixels on a 96 dpi screen.
        QCOMPARE(QFontInfo(font).pixelSize(), 18);
        // No colour given: the widget keeps its own.
        QVERIFY(!ZelvoTypography::tabularFigures(std::nullopt, 12).color);
    }
};

QTEST_MAIN(TestTypography)
#include "tst_typography.moc"
