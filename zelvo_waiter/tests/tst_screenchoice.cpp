// The app root: screen choice for each link and session state, the pairing
// placeholder, and the lock that closes every layer above page 0.
#include "AppFixture.h"
#include "FakeMasterAnswers.h"
#include "HomeScreenFixture.h"
#include "OrderScreenFixture.h"
#include "ZelvoOverlayHost.h"
#include "app/ZelvoWaiterApp.h"
#include "screens/WaiterPinScreen.h"
#include "widgets/home/WaiterTableCard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace waitertest;
using Screen = ZelvoWaiterApp::Screen;
using State = SatelliteConnectionState;

Q_DECLARE_METATYPE(SatelliteConnectionState)

class TestScreenChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<Screen>("screen");
        for (State s : {State::disconnected, State::discovering, State::authenticating,
                        State::pairingRequired, State::revoked}) {
            const QByteArray name = SatelliteConnectionStates::name(s).toUtf8();
            QTest::newRow(name + " locked") << s << false << Screen::pairing;
            QTest::newRow(name + " logged in") << s << true << Screen::pairing;
        }
        QTest::newRow("connected locked") << State::connected << false << Screen::pin;
        QTest::newRow("connected logged in") << State::connected << true << Screen::home;
    }
    void choice() {
        QFETCH(State, state);
        QFETCH(bool, loggedIn);
        QFETCH(Screen, screen);
        QCOMPARE(ZelvoWaiterApp::chooseScreen(state, loggedIn), screen);
    }

    void followsLinkAndSession() {
        AppFixture f;
        QCOMPARE(f.app->windowTitle(), QStringLiteral("Zelvo Waiter"));
        QCOMPARE(f.app->currentScreen(), Screen::pairing);
        QCOMPARE(f.rootKey(), QStringLiteral("zelvo_pairing_screen"));

        // The placeholder's field and button link the client.
        QVERIFY(f.master.isListening());
        f.master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk());
        auto *field = uitest::byKey<QLineEdit>(f.app.get(), "zelvo_pairing_payload_field");
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("127.0.0.1:%1").arg(f.master.port()));
        QTest::mouseClick(uitest::byKey(f.app.get(), "zelvo_pairing_connect_btn"), Qt::LeftButton);
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QCOMPARE(f.rootKey(), QStringLiteral("waiter_pin_screen"));

        // A successful login shows the home screen without any navigation call.
        QVERIFY(f.login());
        QTRY_COMPARE(f.app->currentScreen(), Screen::home);
        QCOMPARE(f.app->overlayHost()->layerCount(), 0);

        // Losing the link shows the pairing screen and keeps the waiter.
        f.master.stop();
        QTRY_COMPARE(f.app->currentScreen(), Screen::pairing);
        QVERIFY(f.app->session()->isAuthenticated());
        QVERIFY(f.master.restart());
        QVERIFY(f.connect());
        QTRY_COMPARE(f.app->currentScreen(), Screen::home);
        QCOMPARE(f.app->session()->waiterName(), std::optional<QString>("Amina Benali"));

        // A lock shows the PIN screen.
        QTest::mouseClick(uitest::byKey(f.app.get(), "switch_waiter_btn"), Qt::LeftButton);
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
    }

    // The PIN typed on the app's PIN screen goes to the master; its
    // acceptance alone brings the home screen, with the waiter it named.
    void acceptedPinShowsTheHomeScreen() {
        AppFixture f;
        QVERIFY(f.connect());
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        f.typePin(QStringLiteral("4321"));
        QTRY_COMPARE(f.app->currentScreen(), Screen::home);
        QCOMPARE(f.rootKey(), QStringLiteral("waiter_home_screen"));
        QCOMPARE(f.master.lastRequest("POST", waiterAuthPath()).json().value("pin").toString(),
                 QStringLiteral("4321"));
        auto *name = uitest::byKey<QLabel>(f.app.get(), "waiter_home_name");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Amina Benali"));
    }

    // While the link is down the app keeps one pairing screen: what the user
    // typed survives every notification and every failed attempt.
    void onePairingScreenWhileTheLinkIsDown() {
        AppFixture f;
        QWidget *screen = f.app->screenPage();
        QVERIFY(screen);
        auto *ip = uitest::byKey<QLineEdit>(f.app.get(), "zelvo_pairing_ip_field");
        auto *port = uitest::byKey<QLineEdit>(f.app.get(), "zelvo_pairing_port_field");
        auto *payload = uitest::byKey<QLineEdit>(f.app.get(), "zelvo_pairing_payload_field");
        QVERIFY(ip && port && payload);
        QTest::keyClicks(ip, QStringLiteral("127.0.0.1"));
        port->clear();
        QTest::keyClicks(port, QStringLiteral("1"));
        QTest::keyClicks(payload, QStringLiteral("brouillon"));
        payload->clear();
        QTest::mouseClick(uitest::byKey(f.app.get(), "zelvo_pairing_connect_btn"), Qt::LeftButton);
        QTRY_VERIFY(f.app->client()->lastErrorMessage().has_value());
        zelvotest::runQueuedCalls();
        // Discovery starts and notifies.
        QTest::mouseClick(uitest::byKey(f.app.get(), "zelvo_refresh_discovery_btn"), Qt::LeftButton);
        QTRY_COMPARE(f.app->client()->connectionState(), State::discovering);
        // The screen choice runs on the turn after the notification.
        zelvotest::runQueuedCalls();
        QCOMPARE(f.app->screenPage(), screen);
        QCOMPARE(ip->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(port->text(), QStringLiteral("1"));
    }

    // The demo button reaches the PIN screen, whose login answers locally.
    void demoReachesThePinScreen() {
        AppFixture f;
        QTest::mouseClick(uitest::byKey(f.app.get(), "zelvo_demo_mode_btn"), Qt::LeftButton);
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QCOMPARE(f.rootKey(), QStringLiteral("waiter_pin_screen"));
        QVERIFY(f.app->client()->isDemoMode());
    }

    void lockClosesEveryLayerButLinkLossDoesNot() {
        AppFixture f;
        QVERIFY(f.connect());
        QVERIFY(f.login());
        QTRY_COMPARE(f.app->currentScreen(), Screen::home);
        ZelvoOverlayHost *host = f.app->overlayHost();

        // A lost link closes nothing.
        auto *page = new ZelvoOverlay;
        auto pageRun = uitest::start(host->pushPage<int>(page));
        f.master.stop();
        QTRY_COMPARE(f.app->currentScreen(), Screen::pairing);
        QCOMPARE(host->layerCount(), 1);
        QVERIFY(f.master.restart());
        QVERIFY(f.connect());
        QTRY_COMPARE(f.app->currentScreen(), Screen::home);

        // A lock closes the page and the sheet over it, each with none.
        auto *sheet = new ZelvoOverlay;
        sheet->setMinimumHeight(100);
        auto sheetRun = uitest::start(host->showSheet<int>(sheet));
        QCOMPARE(host->layerCount(), 2);
        f.app->session()->lockWaiter();
        QCOMPARE(host->layerCount(), 0); // at once, inside the lock's notification
        QTRY_VERIFY(pageRun.done() && sheetRun.done());
        QCOMPARE(pageRun.value(), std::nullopt);
        QCOMPARE(sheetRun.value(), std::nullopt);
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
    }

    // A waiter walks away with a table's page or the covers sheet open: the
    // inactivity lock closes it and the PIN screen shows; nothing is left for
    // the next person to act on, and the covers never reach the master.
    void inactivityLockClosesWhatTheWaiterLeftOpen_data() {
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QString>("layerKey");
        QTest::newRow("the table's page") << "t2"
                                          << "waiter_table_order_screen";
        QTest::newRow("the covers sheet") << "t1"
                                          << "covers_picker_sheet";
    }
    void inactivityLockClosesWhatTheWaiterLeftOpen() {
        QFETCH(QString, tableId);
        QFETCH(QString, layerKey);
        // Each press restarts the lock; the one that matters is the tap on the
        // table, after which nothing touches the window.
        AppFixture f({.inactivity = std::chrono::milliseconds(1500)});
        QVERIFY(f.connect(homeSnapshot()));
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        f.typePin(QStringLiteral("1234"));
        QTRY_COMPARE(f.app->currentScreen(), Screen::home);
        QTRY_VERIFY(f.card(tableId));
        QTest::mouseClick(f.card(tableId), Qt::LeftButton);
        QTRY_VERIFY(f.key(layerKey));
        QPointer<QWidget> layer = f.key(layerKey);
        QCOMPARE(f.host()->layerCount(), 1);
        QVERIFY(f.app->session()->isAuthenticated());

        QTRY_VERIFY_WITH_TIMEOUT(!f.app->session()->isAuthenticated(), 20000);
        QCOMPARE(f.host()->layerCount(), 0);
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QTRY_VERIFY(!layer || !layer->isVisible());
        QVERIFY(!f.key(layerKey));
        QCOMPARE(f.rootKey(), QStringLiteral("waiter_pin_screen"));
        // The closed layer's result is taken on a later turn: nothing sends the open then.
        zelvotest::runQueuedCalls();
        QCOMPARE(fakemaster::requestsInFlight(*f.app->client()), 0);
        QCOMPARE(f.master.requestCount("POST", openTablePath(tableId)), 0);
    }

    // Closing the window with unsaved note edits: the page starts its last
    // write and the window stays until the master has answered it.
    void closingTheWindowWritesTheNoteFirst() {
        AppFixture f({.size = QSize(1280, 800)});
        FakeOpenTabs tabs(f.master);
        tabs.setTab("t2", 2, QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20)});
        tabs.writeDelayMs = 300;
        QVERIFY(f.openTable(orderSnapshot(), "t2"));
        f.tap("dish_card_3");
        f.app->close();
        QVERIFY(f.app->isVisible());
        QTRY_COMPARE(tabs.writeCount(), 1);
        QTRY_VERIFY(!f.app->isVisible());
        QCOMPARE(tabs.tab("t2").items.size(), 2);
    }

    void revocationLocksOnThePairingScreen() {
        AppFixture f;
        QVERIFY(f.connect());
        QVERIFY(f.login());
        f.master.push("SESSION_REVOKED", QJsonObject{});
        QTRY_COMPARE(f.app->currentScreen(), Screen::pairing);
        QTRY_VERIFY(!f.app->session()->isAuthenticated());
    }

    void changeMasterFromThePinScreen() {
        AppFixture f;
        QVERIFY(f.connect());
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QTest::mouseClick(uitest::byKey(f.app.get(), "waiter_pin_network_btn"), Qt::LeftButton);
        QWidget *change = uitest::byKey(f.app.get(), "waiter_network_change_master_btn");
        QVERIFY(change);
        QTest::mouseClick(change, Qt::LeftButton);
        QTRY_COMPARE(f.app->currentScreen(), Screen::pairing);
        QCOMPARE(f.app->client()->masterIp(), std::nullopt);
        QCOMPARE(f.app->client()->connectionState(), State::disconnected);
        QCOMPARE(f.app->overlayHost()->layerCount(), 0);
    }

    void refreshFromThePinScreenClosesTheSheet() {
        AppFixture f;
        QVERIFY(f.connect());
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QTest::mouseClick(uitest::byKey(f.app.get(), "waiter_pin_network_btn"), Qt::LeftButton);
        QCOMPARE(f.app->overlayHost()->layerCount(), 1);
        QTest::mouseClick(uitest::byKey(f.app.get(), "waiter_network_refresh_btn"), Qt::LeftButton);
        QCOMPARE(f.app->overlayHost()->layerCount(), 0);
        zelvotest::runQueuedCalls();
        QCOMPARE(f.app->currentScreen(), Screen::pin);
        QCOMPARE(f.app->client()->connectionState(), State::connected);
    }

    void themeToggleRestylesTheWindow() {
        AppFixture f;
        QVERIFY(f.connect());
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QVERIFY(!ZelvoPalette::isDark(f.app.get()));
        QTest::mouseClick(uitest::byKey(f.app.get(), "waiter_theme_toggle_btn"), Qt::LeftButton);
        QTRY_VERIFY(ZelvoPalette::isDark(f.app.get()));
        QCOMPARE(f.app->palette().color(QPalette::Window), QColor(0xFF0A0E15));
        // The old look fades out over the new one, then goes.
        QVERIFY(f.app->findChild<QWidget *>(QStringLiteral("zelvo_theme_fade")));
        QTRY_VERIFY(!f.app->findChild<QWidget *>(QStringLiteral("zelvo_theme_fade")));
        QCOMPARE(f.stores.pref(WaiterSessionController::_kThemeMode()).toString(), QStringLiteral("dark"));
    }
};

QTEST_MAIN(TestScreenChoice)
#include "tst_screenchoice.moc"
