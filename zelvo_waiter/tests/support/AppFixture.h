#pragma once

#include "FakeMaster.h"
#include "WaiterTestKit.h"
#include "ZelvoOverlayHost.h"
#include "app/ZelvoWaiterApp.h"

#include <QJsonObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class WaiterHomeScreen;
class WaiterTableCard;

namespace waitertest {

// What the app's window starts with.
struct AppSetup {
    // The session's inactivity lock.
    std::chrono::milliseconds inactivity = std::chrono::seconds(300);
    bool dark = false;
    QSize size = QSize(1024, 720);
    // The updater's; none: a test run (no scheduled check).
    std::optional<ZelvoDesktopUpdater::Options> updater{};
};

// The app's real window, not started, beside a fake master that accepts
// every PIN as "Amina Benali" until a test scripts otherwise.
struct AppFixture {
    Stores stores;
    FakeMaster master;
    std::unique_ptr<ZelvoWaiterApp> app;

    explicit AppFixture(const AppSetup &setup = {});
    ~AppFixture();

    // Links the app's client to the fake master, whose snapshot is `snapshot`.
    bool connect(const QJsonObject &snapshot = {});
    // Logs a waiter in through the session (the master's PIN login).
    bool login();
    // Types the PIN on the PIN screen shown and presses Enter.
    void typePin(const QString &pin) const;
    // Links to the fake master (whose snapshot is `snapshot`), logs in on the
    // PIN screen and opens the order screen of `tableId` from the grid.
    bool openTable(const QJsonObject &snapshot, const QString &tableId);

    ZelvoOverlayHost *host() const { return app->overlayHost(); }
    QString rootKey() const;
    // The home screen when it is page 0; null otherwise.
    WaiterHomeScreen *home() const;
    WaiterTableCard *card(const QString &tableId) const;
    QWidget *key(const QString &name) const { return uitest::byKey(app.get(), name); }
    void tap(const QString &name) const;
};

} // namespace waitertest
