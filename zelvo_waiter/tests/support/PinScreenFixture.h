#pragma once

#include "RecordingCueBackend.h"
#include "WaiterTestKit.h"
#include "ZelvoOverlayHost.h"
#include "screens/WaiterPinScreen.h"
#include "theme/WaiterPalette.h"
#include "widgets/pin/WaiterPinPad.h"

#include <QVBoxLayout>

namespace waitertest {

// A window with the overlay host and the PIN screen as its page 0, on a
// client linked to the fake master, whose PIN login the test scripts
// (accepted by default).
struct PinScreenFixture {
    Stores stores;
    FakeMaster master;
    ZelvoSatelliteClient client{stores.clientOptions()};
    std::unique_ptr<WaiterSessionController> session;
    QWidget window;
    ZelvoOverlayHost *host = nullptr;
    WaiterPinScreen *screen = nullptr;
    bool linked = false;

    explicit PinScreenFixture(QSize size = QSize(1280, 800), bool dark = false) {
        linked = connectClient(master, client);
        master.on("POST", waiterAuthPath()).json(200, loginAccepted());
        WaiterSessionController::Options options;
        options.settingsFile = stores.settingsFile();
        session = std::make_unique<WaiterSessionController>(&client, options);
        host = fillWithHost(window, dark);
        screen = new WaiterPinScreen(&client, session.get());
        host->setRootPage(screen);
        window.resize(size);
        window.show();
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
        screen->setFocus();
    }
    ~PinScreenFixture() {
        uitest::drainEvents();
        session->dispose();
        client.dispose();
        uitest::drainEvents();
    }

    WaiterPinDots *dots() const { return uitest::byKey<WaiterPinDots>(&window, "waiter_pin_dots"); }
    QWidget *key(const QString &name) const { return uitest::byKey(&window, name); }
    void tap(const QString &name) const { QTest::mouseClick(key(name), Qt::LeftButton); }
    QString errorText() const;
    bool errorShown() const;
    // The PIN the master was last asked about; empty when none came.
    QString pinSent() const;
    int loginsSent() const { return master.requestCount("POST", waiterAuthPath()); }
};

} // namespace waitertest
