// Demo mode end to end through the app's real window: the demo restaurant,
// the demo waiter's PIN on the PIN screen, the home screen on the demo's
// floor plan, and a free table opened with its covers; pictures of that home
// screen in both themes, wide and narrow (build/screens/, never committed).
#include "AppFixture.h"
#include "demo/DemoRestaurant.h"
#include "screens/WaiterHomeScreen.h"
#include "screens/WaiterTableOrderScreen.h"
#include "widgets/home/CoversPickerSheet.h"
#include "widgets/home/WaiterTableCard.h"
#include "widgets/home/WaiterTableGrid.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QTest>

using namespace waitertest;
using Screen = ZelvoWaiterApp::Screen;

namespace {

DemoRestaurantData demoData() { return DemoRestaurant::build(QDateTime::currentDateTime()); }

// Enters the demo from the pairing screen's demo button and logs the demo
// waiter in on the PIN screen. False when a step did not come.
bool enterDemoAndLogIn(AppFixture &f) {
    if (f.app->currentScreen() != Screen::pairing || !f.key(QStringLiteral("zelvo_demo_mode_btn")))
        return false;
    f.tap(QStringLiteral("zelvo_demo_mode_btn"));
    if (!QTest::qWaitFor([&] { return f.app->currentScreen() == Screen::pin; }, 2000)) return false;
    f.typePin(demoData().waiter.pin);
    return QTest::qWaitFor([&] { return f.app->currentScreen() == Screen::home; }, 3000);
}

std::optional<RestaurantTable> tableOf(const ZelvoSatelliteClient *client, const QString &id) {
    const QList<RestaurantTable> tables = client->tables();
    for (const RestaurantTable &t : tables) {
        if (t.id() == id) return t;
    }
    return std::nullopt;
}

} // namespace

class TestDemoFlow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { uitest::drainEvents(); }

    void demoWaiterOpensAFreeTable() {
        AppFixture f({.size = QSize(1280, 800)});
        QCOMPARE(f.app->currentScreen(), Screen::pairing);
        QVERIFY(enterDemoAndLogIn(f));
        const DemoRestaurantData demo = demoData();
        WaiterSessionController *session = f.app->session();
        QCOMPARE(session->waiterName(), std::optional<QString>(demo.waiter.name));
        QCOMPARE(uitest::byKey<QLabel>(f.app.get(), "waiter_home_name")->text(), demo.waiter.name);
        QCOMPARE(uitest::byKey<QLabel>(f.app.get(), "waiter_home_store")->text(), demo.storeName);

        // Every demo table has its card.
        QSet<QString> demoIds;
        for (const RestaurantTable &t : demo.tables) demoIds.insert(t.id());
        const auto shown = [&f] {
            const QStringList order = f.home()->grid()->order();
            return QSet<QString>(order.cbegin(), order.cend());
        };
        QTRY_COMPARE(shown(), demoIds);
        WaiterTableCard *t4 = f.card("demo_t4");
        QVERIFY(t4);
        QCOMPARE(t4->view().status, TableStatus::free);
        QCOMPARE(t4->view().bottomText, QStringLiteral("Ouvrir la table"));

        // The free T4: the covers sheet, three guests, confirmed.
        QTest::mouseClick(t4, Qt::LeftButton);
        QTRY_VERIFY(f.key("covers_picker_sheet"));
        QCOMPARE(uitest::byKey<CoversPickerSheet>(f.app.get(), "covers_picker_sheet")->selectedCovers(), 2);
        f.tap("covers_tile_3");
        QCOMPARE(uitest::byKey<QAbstractButton>(f.app.get(), "covers_confirm_open_btn")->text(),
                 QStringLiteral("Ouvrir la table · 3 couverts"));
        f.tap("covers_confirm_open_btn");

        // The table's page is pushed over the home screen...
        QTRY_VERIFY(f.key("waiter_table_order_screen"));
        QCOMPARE(uitest::byKey<QLabel>(f.app.get(), "table_order_title")->text(), QStringLiteral("T4"));
        QCOMPARE(f.host()->layerCount(), 1);
        // ...and the demo seated the table for this waiter.
        const std::optional<RestaurantTable> seated = tableOf(f.app->client(), "demo_t4");
        QVERIFY(seated);
        QCOMPARE(seated->status(), TableStatus::occupied);
        QCOMPARE(seated->guestCount(), 3);
        QCOMPARE(seated->waiterName(), std::optional<QString>(demo.waiter.name));
        QVERIFY(seated->seatedAt());
        QTRY_COMPARE(f.card("demo_t4")->view().status, TableStatus::occupied);
        QVERIFY(!f.home()->isOpeningTable());
        // Nothing of it went to a master.
        QCOMPARE(f.master.requestCount(), 0);

        // Back on the home screen, the card stays occupied.
        f.tap("table_order_back_btn");
        QTRY_COMPARE(f.host()->layerCount(), 0);
        QCOMPARE(f.card("demo_t4")->view().status, TableStatus::occupied);
        QCOMPARE(f.card("demo_t4")->view().seatsText, QStringLiteral("3/2"));
    }

    // The main road on demo data: a table opened, dishes added (one with its
    // cooking choice and a sauce), the drinks fired as their own course, then
    // the rest of the note; the demo kitchen gets the tickets, no master
    // hears of it.
    void demoWaiterOrdersAndFiresByCourse() {
        AppFixture f({.size = QSize(1280, 800)});
        QVERIFY(enterDemoAndLogIn(f));
        QTRY_VERIFY(f.card("demo_t4"));
        QTest::mouseClick(f.card("demo_t4"), Qt::LeftButton);
        QTRY_VERIFY(f.key("covers_confirm_open_btn"));
        f.tap("covers_confirm_open_btn");
        QTRY_VERIFY(f.key("waiter_table_order_screen"));
        auto *screen = uitest::byKey<WaiterTableOrderScreen>(f.app.get(), "waiter_table_order_screen");
        QVERIFY(screen);
        const int ticketsBefore = int(f.app->client()->kitchenOrders().size());

        // The entrecôte opens the modifier sheet: its cooking must be chosen.
        f.tap("dish_card_1004");
        QTRY_VERIFY(f.key("modifier_confirm_btn"));
        f.tap("modifier_opt_demo_m_apoint");
        f.tap("modifier_opt_demo_m_poivre");
        f.tap("modifier_confirm_btn");
        QTRY_COMPARE(screen->items().size(), 1);
        f.tap("dish_card_1006");
        f.tap("dish_card_1006");
        QCOMPARE(screen->items().size(), 2);
        QCOMPARE(screen->items().at(0).selectedModifiers().size(), 2);
        QCOMPARE(screen->items().at(1).quantity(), 2.0);
        QCOMPARE(screen->items().at(1).course(), CourseType::drinks);

        auto drinks = uitest::start(screen->_openFireCourseSheet());
        QTRY_VERIFY(f.key("fire_course_drinks"));
        f.tap("fire_course_drinks");
        QTRY_VERIFY(drinks.done());
        QTRY_COMPARE(screen->items().at(1).sentToKitchenQty(), 2.0);
        QCOMPARE(screen->items().at(0).sentToKitchenQty(), 0.0);

        f.tap("fire_kitchen_btn");
        QTRY_COMPARE(screen->items().at(0).sentToKitchenQty(), 1.0);
        QVERIFY(!screen->hasUnsyncedChanges());
        QVERIFY(f.app->client()->kitchenOrders().size() > ticketsBefore);
        QCOMPARE(f.master.requestCount(), 0);
        f.tap("table_order_back_btn");
        QTRY_VERIFY(!f.key("waiter_table_order_screen"));
    }

    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("demo_home_light_wide") << QSize(1280, 800) << false;
        QTest::newRow("demo_home_dark_wide") << QSize(1280, 800) << true;
        QTest::newRow("demo_home_light_narrow") << QSize(420, 800) << false;
        QTest::newRow("demo_home_dark_narrow") << QSize(420, 800) << true;
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppFixture f({.dark = dark, .size = size});
        QVERIFY(enterDemoAndLogIn(f));
        QCOMPARE(f.app->session()->isDarkMode(), dark);
        QTRY_COMPARE(f.app->size(), size);
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(100)));
        const QImage picture = f.app->grab().toImage();
        QVERIFY(!picture.isNull());
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TestDemoFlow)
#include "tst_demoflow.moc"
