/*
 * Drives the whole app window against a fake master for tests. The constructor scripts the
 * accepted login and builds the app on test stores; connect links its client, and login or typePin
 * then authenticates. openTable chains these steps, waiting for each screen before acting on it.
 */
#include "AppFixture.h"

#include "screens/WaiterHomeScreen.h"
#include "widgets/home/WaiterTableCard.h"
#include "widgets/home/WaiterTableGrid.h"

#include <QTest>

namespace waitertest {

AppFixture::AppFixture(const AppSetup &setup) {
    master.on("POST", waiterAuthPath()).json(200, loginAccepted());
    // Must precede building the app, since the session reads its theme mode in its constructor.
    if (setup.dark) stores.setPref(WaiterSessionController::_kThemeMode(), QStringLiteral("dark"));
    ZelvoWaiterApp::Options options;
    options.client = stores.clientOptions();
    options.session.inactivityTimeout = setup.inactivity;
    if (setup.updater) {
        options.updater = *setup.updater;
    } else {
        options.updater.testRun = true;
    }
    app = std::make_unique<ZelvoWaiterApp>(options);
    app->resize(setup.size);
    app->show();
}

AppFixture::~AppFixture() {
    // Disposed first, then destroyed; draining afterwards runs what was still queued while stores
    // and master are alive.
    app->dispose();
    app.reset();
    uitest::drainEvents();
}

bool AppFixture::connect(const QJsonObject &snapshot) {
    return connectClient(master, *app->client(), snapshot);
}

bool AppFixture::login() {
    // loginWithPin returns none on success and an error text otherwise, hence the negation.
    return !finish(uitest::start(app->session()->loginWithPin(QStringLiteral("1234"))));
}

void AppFixture::typePin(const QString &pin) const {
    QWidget *screen = app->screenPage();
    if (!screen) return;
    screen->setFocus();
    QTest::keyClicks(screen, pin);
    QTest::keyClick(screen, Qt::Key_Return);
}

bool AppFixture::openTable(const QJsonObject &snapshot, const QString &tableId) {
    if (!connect(snapshot)) return false;
    if (!QTest::qWaitFor([&] { return app->currentScreen() == ZelvoWaiterApp::Screen::pin; })) return false;
    typePin(QStringLiteral("1234"));
    // Waits for the card as well as the screen, because the click below needs a non-null widget.
    if (!QTest::qWaitFor([&] { return app->currentScreen() == ZelvoWaiterApp::Screen::home && card(tableId); }))
        return false;
    QTest::mouseClick(card(tableId), Qt::LeftButton);
    return QTest::qWaitFor([&] { return key(QStringLiteral("waiter_table_order_screen")) != nullptr; });
}

QString AppFixture::rootKey() const {
    QWidget *root = app->screenPage();
    return root ? root->objectName() : QString();
}

WaiterHomeScreen *AppFixture::home() const { return qobject_cast<WaiterHomeScreen *>(app->screenPage()); }

WaiterTableCard *AppFixture::card(const QString &tableId) const {
    WaiterHomeScreen *screen = home();
    return screen ? screen->grid()->cardFor(tableId) : nullptr;
}

void AppFixture::tap(const QString &name) const {
    if (QWidget *w = key(name)) QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace waitertest
