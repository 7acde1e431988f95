// Base themes, the active theme of a window and the contrast ink.
#include "ZelvoColorUtils.h"
#include "ZelvoPalette.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// Checks how colours are chosen: the ink for a background, the fixed colours of the two base
// themes, and which theme a widget gets. The ink is followed from a whole colour, through its
// relative luminance, down to the threshold that decides between dark ink and white. The theme
// tests call ZelvoPalette directly and read the result back through a child widget, the way a
// screen would. The last test replaces the application-wide palette and leaves it replaced, so a
// test added after it would start with a black window colour.
class TestPalette : public QObject {
    Q_OBJECT
private slots:
    void contrastInk_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("ink");
        const QColor darkInk(0xFF0F172A);
        const QColor white(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << darkInk;
        QTest::newRow("light yellow") << QColor(0xFFFEF08A) << darkInk;
        QTest::newRow("black") << QColor(Qt::black) << white;
        QTest::newRow("dark accent") << QColor(0xFF0F766E) << white;
        // Saturated and fairly bright, yet 0.37 is still under the 0.42 limit that
        // luminanceThreshold pins down, so the ink is white.
        QTest::newRow("dark theme accent (luminance 0.37)") << QColor(0xFF14B8A6) << white;
        QTest::newRow("danger red") << QColor(0xFFDC2626) << white;
    }
    void contrastInk() {
        QFETCH(QColor, background);
        QFETCH(QColor, ink);
        QCOMPARE(ZelvoColorUtils::contrastInkOn(background), ink);
    }

    void luminanceThreshold() {
        // The limit itself belongs to white: 0.42 gives white, and only a value above it gives the
        // dark ink.
        QCOMPARE(ZelvoColorUtils::inkForLuminance(0.42), QColor(Qt::white));
        QCOMPARE(ZelvoColorUtils::inkForLuminance(0.4200001), QColor(0xFF0F172A));
        QCOMPARE(ZelvoColorUtils::relativeLuminance(Qt::white), 1.0);
        // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing beside 0.0, so
        // black has to come out as exactly zero.
        QCOMPARE(ZelvoColorUtils::relativeLuminance(Qt::black), 0.0);
        // The WCAG linearisation, not a plain average: mid grey is about 0.2158.
        QVERIFY(qAbs(ZelvoColorUtils::relativeLuminance(QColor(128, 128, 128)) - 0.2158) < 0.0005);
    }

    void baseThemes() {
        const ZelvoTheme light = ZelvoPalette::lightTheme();
        QVERIFY(!light.isDark());
        QCOMPARE(light.scheme.primary, QColor(0xFF0F766E));
        QCOMPARE(light.scheme.surface, QColor(Qt::white));
        QCOMPARE(light.pageBackground, QColor(0xFFF1F5F9));
        QCOMPARE(light.cardColor, QColor(Qt::white));
        QCOMPARE(light.dividerColor, QColor(0xFFE2E8F0));
        const ZelvoTheme dark = ZelvoPalette::darkTheme();
        QVERIFY(dark.isDark());
        QCOMPARE(dark.scheme.primary, QColor(0xFF14B8A6));
        QCOMPARE(dark.scheme.surface, QColor(0xFF141C27));
        QCOMPARE(dark.pageBackground, QColor(0xFF0B0F17));
        QCOMPARE(dark.cardColor, QColor(0xFF141C27));
        QCOMPARE(dark.dividerColor, QColor(0xFF263345));
        // The tonal palette keeps the seed's hue and orders its tones.
        QVERIFY(ZelvoPalette::tone(light.scheme.primary, 90).lightness() >
                ZelvoPalette::tone(light.scheme.primary, 40).lightness());
        // hslHue() is in whole degrees, so tone 90 may differ from the seed in lightness but not
        // by a single degree of hue.
        QCOMPARE(ZelvoPalette::tone(light.scheme.primary, 90).hslHue(), light.scheme.primary.hslHue());
    }

    void activeThemeBelongsToTheApp() {
        // The platform's palette says dark; the app's light theme wins, and
        // the other way round.
        QPalette platform = QApplication::palette();
        platform.setColor(QPalette::Window, Qt::black);
        QApplication::setPalette(platform);
        QWidget window;
        // The questions go to a child, not to the window that holds the theme, so they also prove
        // that the lookup climbs to the parents.
        auto *child = new QWidget(&window);
        // No theme is set yet: the answer is "not dark" in spite of the black platform palette.
        QVERIFY(!ZelvoPalette::isDark(child));
        ZelvoPalette::setActiveTheme(&window, ZelvoPalette::lightTheme());
        QVERIFY(!ZelvoPalette::isDark(child));
        // Setting a theme also writes the window's own palette; this is the light theme's page
        // background from baseThemes.
        QCOMPARE(window.palette().color(QPalette::Window), QColor(0xFFF1F5F9));

        int events = 0;
        struct Counter : QObject {
            int *count;
            explicit Counter(int *c)
                : count(c) {}
            bool eventFilter(QObject *, QEvent *e) override {
                // Counts the theme events only; returning false lets each event go on to the child
                // as usual.
                if (e->type() == ZelvoPalette::themeChangeEvent()) ++*count;
                return false;
            }
        } counter(&events);
        // Installed after the light theme was set, so the count starts with the change to dark.
        child->installEventFilter(&counter);
        ZelvoPalette::setActiveTheme(&window, ZelvoPalette::darkTheme());
        QVERIFY(ZelvoPalette::isDark(child));
        QCOMPARE(events, 1);
        ZelvoPalette::setActiveTheme(&window, ZelvoPalette::darkTheme());
        QCOMPARE(events, 1); // unchanged: nothing sent
        // A null widget is a valid question and counts as light.
        QVERIFY(!ZelvoPalette::isDark(nullptr));
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
