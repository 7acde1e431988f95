#pragma once

#include "ZelvoCoalescedCall.h"
#include "ZelvoDesktopUpdater.h"
#include "ZelvoSatelliteClient.h"
#include "state/WaiterSessionController.h"
#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class WaiterActivityFilter;
class WaiterLocale;
class ZelvoOverlayHost;

// The app root and its window: owns the link client, the waiter session, the
// locale holder and the desktop updater, and shows the pairing screen while
// the link is not up, the PIN screen while no waiter is logged in, the home
// screen otherwise, inside the update host (which lays the update pill over
// it) as page 0 of the one overlay host. It follows every notification of the
// client, the session and the locale holder.
//
// When the session locks (a logged-in waiter becomes locked) every page, sheet
// and dialog above page 0 is closed with its "none" result, so that the next
// person cannot act as the locked waiter. Losing the link closes nothing and
// keeps the waiter.
class ZelvoWaiterApp : public QWidget, public Disposable {
    Q_OBJECT
public:
    enum class Screen { none, pairing, pin, home };

    struct Options {
        ZelvoSatelliteClient::Options client;
        // Its settings file defaults to the client's.
        WaiterSessionController::Options session;
        // Its settings file defaults to the client's; plain http is accepted
        // from the linked master's origin; it quits through this window's close.
        ZelvoDesktopUpdater::Options updater;
    };

    explicit ZelvoWaiterApp(QWidget *parent = nullptr);
    explicit ZelvoWaiterApp(Options options, QWidget *parent = nullptr);
    ~ZelvoWaiterApp() override;

    // Reads the stored locale, starts the client and the updater (none is awaited).
    void start();
    // Disposes the updater, the locale holder, the session and the client, in this order.
    void dispose();

    ZelvoSatelliteClient *client() const { return _client.get(); }
    WaiterSessionController *session() const { return _session.get(); }
    WaiterLocale *localeHolder() const { return _localeNotifier.get(); }
    ZelvoDesktopUpdater *updater() const { return _updater.get(); }
    ZelvoOverlayHost *overlayHost() const { return _host; }
    // The chosen screen, inside the update host of page 0; null when none.
    QWidget *screenPage() const;
    Screen currentScreen() const { return _screen; }
    // Which screen the link state and the session call for.
    static Screen chooseScreen(SatelliteConnectionState state, bool waiterLoggedIn);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void _onSessionChanged();
    void _scheduleRebuild();
    void _rebuild();
    void _applyTheme();
    void _applyLocale();
    QCoro::Task<> _loadPersistedLocale();

    Options _options;
    bool _ownsClient = true;
    // Declared in creation order; destroyed in the reverse one.
    std::unique_ptr<ZelvoSatelliteClient> _client;
    std::unique_ptr<WaiterSessionController> _session;
    std::unique_ptr<WaiterLocale> _localeNotifier;
    std::unique_ptr<ZelvoDesktopUpdater> _updater;
    ZelvoOverlayHost *_host = nullptr;
    WaiterActivityFilter *_activityFilter = nullptr;
    Screen _screen = Screen::none;
    bool _wasLoggedIn = false;
    ZelvoCoalescedCall _rebuildTurn{this, [this] { _rebuild(); }};
    // The window waits for the last writes started by the closing pages.
    bool _closeAfterWrites = false;
    std::optional<bool> _appliedDark;
    std::optional<QLocale> _appliedLocale;
};
