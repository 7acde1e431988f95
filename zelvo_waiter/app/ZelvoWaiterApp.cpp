#include "ZelvoWaiterApp.h"

#include "AppLog.h"
#include "WaiterLocale.h"
#include "ZelvoDesktopUpdateHost.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPairingScreen.h"
#include "screens/WaiterHomeScreen.h"
#include "screens/WaiterPinScreen.h"
#include "state/WaiterActivityFilter.h"
#include "state/WaiterPreferenceStore.h"
#include "theme/WaiterPalette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A write's own deadline, and a little more.
constexpr qint64 kCloseWaitMillis = 10000;
} // namespace

ZelvoWaiterApp::ZelvoWaiterApp(QWidget *parent)
    : ZelvoWaiterApp(Options{}, parent) {}

ZelvoWaiterApp::ZelvoWaiterApp(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options)) {
    if (_options.session.settingsFile.isEmpty()) _options.session.settingsFile = _options.client.settingsFile;
    if (_options.updater.settingsFile.isEmpty()) _options.updater.settingsFile = _options.client.settingsFile;
    setWindowTitle(QStringLiteral("Zelvo Waiter"));
    setObjectName(QStringLiteral("zelvo_waiter_window"));
    resize(1280, 800);
    setMinimumSize(360, 480);

    _ownsClient = true;
    _client = std::make_unique<ZelvoSatelliteClient>(_options.client);
    _session = std::make_unique<WaiterSessionController>(_client.get(), _options.session);
    _localeNotifier = std::make_unique<WaiterLocale>();
    if (!_options.updater.masterOrigin) {
        // The updater goes before the client.
        _options.updater.masterOrigin = [client = _client.get()]() -> std::optional<QUrl> {
            if (client->isDemoMode()) return std::nullopt;
            const std::optional<QString> base = client->masterBaseUrl();
            if (!base) return std::nullopt;
            return QUrl(*base);
        };
    }
    // The window's own close: pages above page 0 close with their last
    // writes, and the window waits for them before the app ends.
    if (!_options.updater.quit) _options.updater.quit = [this] { close(); };
    _updater = std::make_unique<ZelvoDesktopUpdater>(_options.updater);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _host = new ZelvoOverlayHost(this);
    layout->addWidget(_host);

    // Pointer activity anywhere in the app, sheets and dialogs included.
    _activityFilter = new WaiterActivityFilter(_session.get(), this);
    qApp->installEventFilter(_activityFilter);

    // The client's notification is direct: a lock is seen, and the layers
    // above page 0 closed, inside the very change that locked.
    connect(_client.get(), &ZelvoSatelliteClient::changed, this, &ZelvoWaiterApp::_scheduleRebuild);
    connect(_session.get(), &WaiterSessionController::changed, this, &ZelvoWaiterApp::_onSessionChanged);
    connect(_localeNotifier.get(), &WaiterLocale::changed, this, &ZelvoWaiterApp::_scheduleRebuild);
    _rebuild();
}

ZelvoWaiterApp::~ZelvoWaiterApp() {
    dispose();
    // The screens go before the objects they read.
    delete _host;
    _host = nullptr;
}

ZelvoWaiterApp::Screen ZelvoWaiterApp::chooseScreen(SatelliteConnectionState state, bool waiterLoggedIn) {
    if (state != SatelliteConnectionState::connected) return Screen::pairing;
    return waiterLoggedIn ? Screen::home : Screen::pin;
}

void ZelvoWaiterApp::start() {
    if (isDisposed()) return;
    _loadPersistedLocale();
    _client->init();
    _updater->start();
}

void ZelvoWaiterApp::dispose() {
    if (!markDisposed()) return;
    if (_activityFilter) qApp->removeEventFilter(_activityFilter);
    if (_host) _host->closeAllAboveRoot();
    _updater->dispose();
    _localeNotifier->dispose();
    _session->dispose();
    if (_ownsClient) _client->dispose();
}

void ZelvoWaiterApp::closeEvent(QCloseEvent *event) {
    if (_host) _host->closeAllAboveRoot();
    // A page that held unsaved work started its last write as it closed:
    // the window stays until the write is answered (or queued), at most for
    // a request's deadline, so the note is not cut off on its way.
    if (!_closeAfterWrites && _client && _client->requestsInFlight() > 0) {
        _closeAfterWrites = true;
        event->ignore();
        auto *poll = new QTimer(this);
        poll->setInterval(50);
        auto *deadline = new QElapsedTimer;
        deadline->start();
        connect(poll, &QTimer::timeout, this, [this, poll, deadline] {
            if (_client && _client->requestsInFlight() > 0 && deadline->elapsed() < kCloseWaitMillis) return;
            poll->stop();
            poll->deleteLater();
            delete deadline;
            close();
        });
        poll->start();
        return;
    }
    QWidget::closeEvent(event);
}

void ZelvoWaiterApp::_onSessionChanged() {
    const bool loggedIn = _session->isAuthenticated();
    if (_wasLoggedIn && !loggedIn && _host) {
        qCDebug(lcWaiterApp) << "session locked: closing every layer above page 0";
        _host->closeAllAboveRoot();
    }
    _wasLoggedIn = loggedIn;
    _scheduleRebuild();
}

void ZelvoWaiterApp::_scheduleRebuild() {
    if (!isDisposed()) _rebuildTurn.schedule();
}

void ZelvoWaiterApp::_rebuild() {
    if (isDisposed()) return;
    setWindowTitle(QStringLiteral("Zelvo Waiter"));
    _applyLocale();
    _applyTheme();
    const Screen wanted = chooseScreen(_client->connectionState(), _session->isAuthenticated());
    if (wanted == _screen) return;
    _screen = wanted;
    QWidget *page = nullptr;
    switch (wanted) {
    case Screen::pairing:
        // One object while the link stays down: the screen choice only
        // changes page 0 when the chosen screen changes.
        page = new ZelvoPairingScreen(
            _client.get(), QStringLiteral("Zelvo Waiter"),
            QStringLiteral(
                "Terminal serveur mobile & tablette connecté en temps réel à la caisse principale."));
        break;
    case Screen::pin:
        page = new WaiterPinScreen(_client.get(), _session.get());
        break;
    case Screen::home:
        page = new WaiterHomeScreen(_client.get(), _session.get());
        break;
    case Screen::none:
        break;
    }
    _host->setRootPage(page ? new ZelvoDesktopUpdateHost(_updater.get(), page) : nullptr);
}

QWidget *ZelvoWaiterApp::screenPage() const {
    auto *updateHost = _host ? qobject_cast<ZelvoDesktopUpdateHost *>(_host->rootPage()) : nullptr;
    return updateHost ? updateHost->child() : nullptr;
}

void ZelvoWaiterApp::_applyTheme() {
    const bool dark = _session->isDarkMode();
    if (_appliedDark == dark) return;
    const bool fade = _appliedDark.has_value();
    _appliedDark = dark;
    WaiterPalette::applyTheme(this, dark, fade);
    _host->setColors(WaiterPalette::overlayColors(dark));
}

void ZelvoWaiterApp::_applyLocale() {
    const QLocale locale = _localeNotifier->locale();
    if (_appliedLocale == locale) return;
    _appliedLocale = locale;
    _localeNotifier->applyToApplication();
    setLayoutDirection(_localeNotifier->layoutDirection());
}

QCoro::Task<> ZelvoWaiterApp::_loadPersistedLocale() {
    // Nothing here waits: no guard is needed.
    if (isDisposed()) co_return;
    std::optional<QString> stored;
    try {
        stored = WaiterPreferenceStore(_options.session.settingsFile).text(WaiterLocale::_kLocale());
    } catch (...) {
        co_return;
    }
    if (const std::optional<QLocale> locale = WaiterLocale::localeForPreference(stored)) {
        _localeNotifier->setLocale(*locale);
    }
}
