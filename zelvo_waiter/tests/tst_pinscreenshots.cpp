// Pictures of the PIN screen in both themes, wide and narrow, for a person to
// look at (build/screens/, never committed). Two digits are typed: the
// pictures show dots, never digits.
#include "PinScreenFixture.h"

#include <QDir>
#include <QTest>

using namespace waitertest;

class TestPinScreenshots : public QObject {
    Q_OBJECT
private slots:
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("withError");
        QTest::newRow("pin_light_wide") << QSize(1280, 800) << false << false;
        QTest::newRow("pin_dark_wide") << QSize(1280, 800) << true << false;
        QTest::newRow("pin_light_narrow") << QSize(420, 800) << false << true;
        QTest::newRow("pin_dark_narrow") << QSize(420, 800) << true << true;
        QTest::newRow("pin_light_compact") << QSize(900, 460) << false << false;
        QTest::newRow("pin_dark_sheet") << QSize(1280, 800) << true << false;
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(bool, withError);
        PinScreenFixture f(size, dark);
        QTest::keyClicks(f.screen, withError ? QStringLiteral("12") : QStringLiteral("12"));
        if (withError) QTest::keyClick(f.screen, Qt::Key_Return);
        const bool sheet = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("sheet"));
        if (sheet) f.tap("waiter_pin_network_btn");
        // The dots' 140 ms change has settled.
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(200)));
        const QImage picture = f.window.grab().toImage();
        QVERIFY(!picture.isNull());
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
        if (sheet) f.host->closeAllAboveRoot();
    }
};

QTEST_MAIN(TestPinScreenshots)
#include "tst_pinscreenshots.moc"
