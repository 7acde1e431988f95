// Pictures of the home screen for a person to look at (build/screens/, never
// committed): both themes, wide and narrow, the compact cards of a narrow
// grid, the compact layout, the covers sheet and the manager PIN dialog.
#include "HomeScreenFixture.h"
#include "utils/ZelvoClock.h"
#include "widgets/home/WaiterTableCard.h"

#include <QDir>
#include <QTest>

using namespace waitertest;

namespace {

// Renders the home screen once per data row and saves each picture as a PNG named after the row's
// tag. A row gives the window size, the theme and an extra word. The access mode goes into the
// snapshot before the fixture is built from it, while taps and pushed events come later, once the
// screen is ready. Each of those branches waits for its visible result, then all rows share the
// same grab and save. The checks prove that the state was reached and the file written; nothing
// compares pixels.
QJsonObject bannerTicket() {
    return QJsonObject{{"order", QJsonObject{{"id", "k5"},
                                             {"status", "ready"},
                                             {"order_type", "dineIn"},
                                             {"table_id", "t2"},
                                             {"table_name", "T2"},
                                             {"order_number", "#52"},
                                             {"server_name", "Amina Benali"},
                                             {"station", "grill"}}}};
}

} // namespace

class TestHomeScreenshots : public QObject {
    Q_OBJECT
private slots:
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("extra");
        QTest::newRow("home_light_wide") << QSize(1280, 800) << false << "banner";
        QTest::newRow("home_dark_wide") << QSize(1280, 800) << true << "locked";
        QTest::newRow("home_light_narrow") << QSize(420, 800) << false << "";
        QTest::newRow("home_dark_narrow") << QSize(420, 800) << true << "";
        QTest::newRow("home_light_compact_cards") << QSize(380, 800) << false << "";
        QTest::newRow("home_dark_compact_height") << QSize(900, 460) << true << "";
        QTest::newRow("home_light_covers") << QSize(1280, 800) << false << "covers";
        QTest::newRow("home_dark_pin") << QSize(1280, 800) << true << "pin";
        // After tables changed one at a time: the cards redone alone.
        QTest::newRow("home_light_wide_after_events") << QSize(1280, 800) << false << "events";
        QTest::newRow("home_dark_narrow_after_events") << QSize(420, 800) << true << "events";
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, extra);
        QJsonObject snapshot = homeSnapshot();
        // The pin row needs the locked mode too, because it taps t3 and expects the manager
        // dialog. The locked row has no branch further down: the snapshot alone makes its picture.
        if (extra == QLatin1String("locked") || extra == QLatin1String("pin"))
            snapshot.insert("waiter_table_access_mode", "visible_locked");
        HomeScreenFixture f(snapshot, size, dark);
        QVERIFY(f.ready);
        if (extra == QLatin1String("banner")) {
            f.master.push("KITCHEN_ORDER_NEW", bannerTicket());
            // The push returns before the screen has reacted, so this keeps the event loop running
            // until the banner exists.
            QTRY_VERIFY(f.key("ready_order_live_banner"));
        } else if (extra == QLatin1String("covers")) {
            QTest::mouseClick(f.card("t1"), Qt::LeftButton);
            QTRY_VERIFY(f.key("covers_picker_sheet"));
            f.tap("covers_plus_btn");
            f.tap("covers_plus_btn");
            f.tap("covers_plus_btn");
            f.tap("covers_plus_btn");
            f.tap("covers_plus_btn");
        } else if (extra == QLatin1String("events")) {
            QJsonObject t1 = tableJson("t1", "f1", "T1", "occupied", 4);
            t1.insert("waiter_name", "Amina Benali");
            t1.insert("active_waiter_id", 12);
            t1.insert("guest_count", 2);
            // Counted back from the clock of this run, so the table was seated five minutes ago
            // whenever the pictures are made.
            t1.insert("seated_at", QDateTime::currentDateTime().addSecs(-5 * 60).toString(Qt::ISODate));
            t1.insert("total_amount", 42);
            f.master.push("TABLE_UPDATED", QJsonObject{{"table", t1}});
            f.master.push("TABLE_UPDATED", QJsonObject{{"table", tableJson("t3", "f1", "T3", "free", 6)}});
            // The two updates are separate pushes. Waiting for both cards keeps the grab from
            // catching one table changed and the other still old.
            QTRY_COMPARE(f.card("t3")->view().status, TableStatus::free);
            QTRY_COMPARE(f.card("t1")->view().status, TableStatus::occupied);
        } else if (extra == QLatin1String("pin")) {
            QTest::mouseClick(f.card("t3"), Qt::LeftButton);
            QTRY_VERIFY(f.key("locked_table_manager_dialog"));
        }
        // Gives short timers a turn before the grab, which shows only what has been laid out and
        // painted by then.
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(60)));
        const QImage picture = f.window.grab().toImage();
        QVERIFY(!picture.isNull());
        // Saving a picture does not create folders. mkpath makes the missing parents too and
        // succeeds when the folder is already there.
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        // The directory macro must be a string literal, since it is joined to the next one at
        // compile time. Two rows with the same tag would overwrite each other's file.
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TestHomeScreenshots)
#include "tst_homescreenshots.moc"
