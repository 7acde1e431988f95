// The waiter theme: twelve roles per brightness, the themes built on the
// kit's, and the message bar's dark-theme border.
#include "theme/WaiterPalette.h"

#include <QApplication>
#include <QTest>

using Role = WaiterPalette::Role;

// The expected colours are written out here, not read back from the palette, so an accidental
// change of a shade fails a row. Roles are checked twice, by asking for a brightness directly and
// by letting a widget's window decide it.
class TestWaiterPalette : public QObject {
    Q_OBJECT
private slots:
    // The role travels as an int and is cast back in roles().
    void roles_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        // Colours are written as alpha, red, green, blue. QColor ignores the alpha of such a
        // number and makes the colour opaque, which is also what Qt::white is.
        QTest::newRow("canvas") << int(Role::canvas) << QColor(0xFF0A0E15) << QColor(0xFFF7F8FA);
        QTest::newRow("surface") << int(Role::surface) << QColor(0xFF131B27) << QColor(Qt::white);
        QTest::newRow("recessed") << int(Role::recessed) << QColor(0xFF0E141F) << QColor(0xFFEEF1F6);
        QTest::newRow("border") << int(Role::border) << QColor(0xFF253347) << QColor(0xFFDDE3EC);
        QTest::newRow("strongBorder") << int(Role::strongBorder) << QColor(0xFF364964) << QColor(0xFFC4CEDD);
        QTest::newRow("inkPrimary") << int(Role::inkPrimary) << QColor(0xFFF8FAFC) << QColor(0xFF0E1726);
        QTest::newRow("inkSecondary") << int(Role::inkSecondary) << QColor(0xFFA6B6CC) << QColor(0xFF42526B);
        QTest::newRow("inkMuted") << int(Role::inkMuted) << QColor(0xFF8899B2) << QColor(0xFF56657D);
        QTest::newRow("accent") << int(Role::accent) << QColor(0xFF14B8A6) << QColor(0xFF0F766E);
        QTest::newRow("accentInk") << int(Role::accentInk) << QColor(0xFF04201E) << QColor(Qt::white);
        QTest::newRow("accentSoft") << int(Role::accentSoft) << QColor(0xFF0E2B2A) << QColor(0xFFE6F4F1);
        QTest::newRow("danger") << int(Role::danger) << QColor(0xFFEF4444) << QColor(0xFFDC2626);
    }
    void roles() {
        QFETCH(int, role);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        QCOMPARE(WaiterPalette::value(Role(role), true), dark);
        QCOMPARE(WaiterPalette::value(Role(role), false), light);
        // Through a widget: the window's theme decides, not the platform's palette.
        QPalette platform = QApplication::palette();
        // A white window colour makes the platform look light, so the dark check below can only
        // pass if the theme set on the window is used.
        platform.setColor(QPalette::Window, Qt::white);
        QApplication::setPalette(platform);
        QWidget window;
        // The theme is never applied to the child itself. Asking through it proves that the lookup
        // reaches the window above.
        auto *child = new QWidget(&window);
        WaiterPalette::applyTheme(&window, true, false);
        QCOMPARE(WaiterPalette::canvas(child), QColor(0xFF0A0E15));
        QCOMPARE(WaiterPalette::value(Role(role), ZelvoPalette::isDark(child)), dark);
        // The same window changes theme, and the child must follow at once, with no brightness
        // remembered from the dark pass.
        WaiterPalette::applyTheme(&window, false, false);
        QCOMPARE(WaiterPalette::value(Role(role), ZelvoPalette::isDark(child)), light);
    }

    void themes() {
        const ZelvoTheme dark = WaiterPalette::darkTheme();
        QVERIFY(dark.isDark());
        QCOMPARE(dark.pageBackground, QColor(0xFF0A0E15));
        QCOMPARE(dark.scheme.secondary, QColor(0xFF60A5FA));
        QCOMPARE(dark.scheme.onSurface, QColor(0xFFF8FAFC));
        QCOMPARE(dark.bottomSheet.cornerRadius, 20);
        QCOMPARE(dark.dialog.cornerRadius, 18);
        QCOMPARE(dark.messageBar.background, QColor(0xFF1A2434));
        // The same shade as the dark strongBorder role. The light theme has no border here, which
        // is an empty optional and not a transparent colour.
        QCOMPARE(dark.messageBar.border, std::optional<QColor>(QColor(0xFF364964)));
        const ZelvoTheme light = WaiterPalette::lightTheme();
        QVERIFY(!light.isDark());
        // The light accent role serves as the scheme's primary colour, so the two have to change
        // together.
        QCOMPARE(light.scheme.primary, QColor(0xFF0F766E));
        QCOMPARE(light.scheme.onError, QColor(Qt::white));
        // The light theme's bar is dark: it uses the shade of the light inkPrimary role as its
        // background.
        QCOMPARE(light.messageBar.background, QColor(0xFF0E1726));
        QCOMPARE(light.messageBar.border, std::nullopt);
        QCOMPARE(light.messageBar.fontSize, 13.5);
        // The host's chrome takes the same looks, with the danger colour for failures.
        QCOMPARE(WaiterPalette::overlayColors(true).message.border, dark.messageBar.border);
        QCOMPARE(WaiterPalette::overlayColors(false).message.border, std::nullopt);
        QCOMPARE(WaiterPalette::overlayColors(true).dangerBackground, QColor(0xFFEF4444));
        // The handle takes the light strongBorder shade, just as the line above takes the dark
        // danger shade.
        QCOMPARE(WaiterPalette::overlayColors(false).sheetHandle, QColor(0xFFC4CEDD));
    }
};

QTEST_MAIN(TestWaiterPalette)
#include "tst_waiterpalette.moc"
