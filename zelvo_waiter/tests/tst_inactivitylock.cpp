// The inactivity lock: the app-wide filter counts pointer-down and wheel
// events (also on sheets), never keys, moves or releases.
#include "WaiterTestKit.h"
#include "ZelvoOverlayHost.h"
#include "state/WaiterActivityFilter.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace waitertest;
using Session = WaiterSessionController;

namespace {

// Logs a waiter in through a fake master with a 700 ms timeout, sends pointer, wheel and key
// events to real widgets and watches whether the session stays authenticated. The fixture installs
// the filter on the application, so an event passes the filter before it reaches its target
// widget, and the filter works on the session it was built with. The tests never lock by hand to
// prove the timeout: they let timers fire and wait for the session to change by itself. One table
// test asks the filter directly which event types count.
constexpr int kTimeoutMs = 700;

// Members are built in the order they are declared and destroyed in reverse. The client needs the
// stores' options and the session needs the client, so moving these lines would leave one of them
// using something not yet built or already gone.
struct Fixture {
    Stores stores;
    FakeMaster master;
    ZelvoSatelliteClient client{stores.clientOptions()};
    std::unique_ptr<Session> session;
    std::unique_ptr<WaiterActivityFilter> filter;
    QWidget window;
    // The window is the host's parent and deletes it, so the fixture does not.
    ZelvoOverlayHost *host = new ZelvoOverlayHost(&window);
    QLabel *page = new QLabel(QStringLiteral("Accueil"));
    // A constructor cannot fail a test by itself, so the result is kept here and makes login()
    // return false when the client never connected.
    bool linked = false;

    Fixture() {
        linked = connectClient(master, client);
        Session::Options options;
        options.settingsFile = stores.settingsFile();
        options.inactivityTimeout = std::chrono::milliseconds(kTimeoutMs);
        session = std::make_unique<Session>(&client, options);
        filter = std::make_unique<WaiterActivityFilter>(session.get());
        qApp->installEventFilter(filter.get());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        host->setRootPage(page);
        window.resize(600, 400);
        window.show();
    }
    ~Fixture() {
        // The filter leaves the application first, so no late event reaches it while the session
        // it uses is being disposed. The session then goes before the client it was built on.
        qApp->removeEventFilter(filter.get());
        session->dispose();
        client.dispose();
    }
    // Through the fake master's PIN login.
    bool login() { return linked && !loginThroughMaster(master, *session) && session->isAuthenticated(); }
};

// sendEvent delivers at once and passes the application's event filters, so the activity has been
// counted when this returns. The angle of 120 is one notch of an ordinary wheel.
void wheel(QWidget *target) {
    const QPointF at(10, 10);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestInactivityLock : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row as well, so events left by one fixture are handled before the next
    // one is built.
    void cleanup() { uitest::drainEvents(); }

    void eventKinds_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("counts");
        QTest::newRow("press") << int(QEvent::MouseButtonPress) << true;
        // Qt sends this type in place of the second press of a double click, so it has to count on
        // its own.
        QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << true;
        QTest::newRow("touch") << int(QEvent::TouchBegin) << true;
        QTest::newRow("pen") << int(QEvent::TabletPress) << true;
        QTest::newRow("wheel") << int(QEvent::Wheel) << true;
        QTest::newRow("release") << int(QEvent::MouseButtonRelease) << false;
        QTest::newRow("move") << int(QEvent::MouseMove) << false;
        QTest::newRow("hover") << int(QEvent::HoverMove) << false;
        QTest::newRow("key") << int(QEvent::KeyPress) << false;
        QTest::newRow("key release") << int(QEvent::KeyRelease) << false;
    }
    void eventKinds() {
        QFETCH(int, type);
        QFETCH(bool, counts);
        QCOMPARE(WaiterActivityFilter::isActivity(type), counts);
    }

    // Activity every 100 ms for three timeouts keeps a pointer user logged in;
    // the same rhythm of keys, moves and releases lets the session lock.
    void activityKeepsTheWaiter_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("staysLoggedIn");
        QTest::newRow("presses") << "press" << true;
        QTest::newRow("wheel") << "wheel" << true;
        QTest::newRow("presses on a sheet") << "sheet" << true;
        QTest::newRow("keys") << "key" << false;
        QTest::newRow("moves") << "move" << false;
        QTest::newRow("releases") << "release" << false;
    }
    void activityKeepsTheWaiter() {
        QFETCH(QString, kind);
        QFETCH(bool, staysLoggedIn);
        Fixture f;
        QWidget *target = f.page;
        // Turns null by itself if the overlay is deleted, which lets the end of the test ask
        // whether the sheet is still there.
        QPointer<ZelvoOverlay> sheet;
        uitest::Started<std::optional<int>> sheetRun;
        if (kind == "sheet") {
            sheet = new ZelvoOverlay;
            sheet->setMinimumHeight(120);
            // The sheet's result arrives only when it closes, so the call is started and kept in
            // sheetRun instead of being waited for here.
            sheetRun = uitest::start(f.host->showSheet<int>(sheet));
            target = sheet;
        }
        // The inactivity timer starts with the login, so the sheet is opened beforehand and its
        // opening takes nothing from the 700 ms.
        QVERIFY(f.login());
        // At most 21 steps of 100 ms, which makes 2100 ms or three timeouts. The loop ends early
        // once the session locks, so rows that should lock do not run the full time.
        for (int elapsed = 0; elapsed < 3 * kTimeoutMs && f.session->isAuthenticated(); elapsed += 100) {
            if (kind == "press" || kind == "sheet")
                QTest::mousePress(target, Qt::LeftButton, {}, QPoint(20, 20));
            if (kind == "press" || kind == "sheet")
                QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(20, 20));
            if (kind == "wheel") wheel(target);
            if (kind == "key") QTest::keyClick(target, Qt::Key_5);
            if (kind == "move") QTest::mouseMove(target, QPoint(10 + elapsed % 50, 30));
            if (kind == "release") QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(20, 20));
            // The lock's timer had its turn whenever it fell due.
            QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(100)));
        }
        if (staysLoggedIn) {
            QVERIFY(f.session->isAuthenticated());
            // Left alone, it locks.
            QTRY_VERIFY_WITH_TIMEOUT(!f.session->isAuthenticated(), 5000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!f.session->isAuthenticated(), 5000);
        }
        if (kind == "sheet") {
            QVERIFY(sheet); // presses on the sheet never dismissed it
            // The started sheet run has to finish before the fixture's host goes away at the end
            // of the scope.
            sheet->dismiss();
            QTRY_VERIFY(sheetRun.done());
        }
    }

    // The timer belongs to an authenticated session only. A press and a wheel turn before login do
    // not start it, login does, lockWaiter stops it, and a press after the lock does not bring it
    // back.
    void lockedSessionStartsNoTimer() {
        Fixture f;
        QTest::mousePress(f.page, Qt::LeftButton);
        wheel(f.page);
        QVERIFY(!f.session->isInactivityTimerRunning());
        QVERIFY(f.login());
        QVERIFY(f.session->isInactivityTimerRunning());
        f.session->lockWaiter();
        QVERIFY(!f.session->isInactivityTimerRunning());
        QTest::mousePress(f.page, Qt::LeftButton);
        QVERIFY(!f.session->isInactivityTimerRunning());
    }
};

QTEST_MAIN(TestInactivityLock)
#include "tst_inactivitylock.moc"
