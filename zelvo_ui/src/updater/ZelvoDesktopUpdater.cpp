/*
 * Schedules update checks, fetches the manifest, compares its offer with the running version and
 * holds the offer that passes. start() reads the bundle's version before it creates a timer,
 * because a check compares against those members; a check made earlier would use the built-in
 * values. A check is a coroutine on the event loop that suspends for the request, with _checking
 * keeping a second one out meanwhile. Views read the members after changed. dispose() is final: it
 * stops the timers and silences notifications, though a check in flight still ends.
 */
#include "ZelvoDesktopUpdater.h"

#include "ClientPreferences.h"
#include "DesktopBundle.h"
#include "MasterRequest.h"
#include "StartDetached.h"
#include "UpdateSource.h"
#include "UpdaterLog.h"
#include "utils/MapReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QString kAutoCheckKey = QStringLiteral("zelvo_desktop_auto_check_updates");
} // namespace

QUrl ZelvoDesktopUpdater::defaultManifestUrl() {
    // The suite's update host goes here once it is named; the reserved
    // .example domain never resolves, so nothing is asked of anyone meanwhile.
    return QUrl(QStringLiteral("https://updates.zelvo.example/zelvo/pos/version.json"));
}

ZelvoDesktopUpdater::ZelvoDesktopUpdater(QObject *parent)
    : ZelvoDesktopUpdater(Options{}, parent) {}

ZelvoDesktopUpdater::ZelvoDesktopUpdater(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options)) {
    _network = new QNetworkAccessManager(this);
    configureMasterNetworkAccess(_network);
}

ZelvoDesktopUpdater::~ZelvoDesktopUpdater() { dispose(); }

int ZelvoDesktopUpdater::compareSemver(const QString &a, const QString &b) {
    return DesktopBundle::compareSemver(a, b);
}

void ZelvoDesktopUpdater::start() {
    if (isDisposed() || _started) return;
    // Set ahead of the test-run and preference exits, so a later call does nothing even when no
    // check was scheduled.
    _started = true;
    _loadMacBundleVersion();
    if (_options.testRun) return;
    if (!_autoCheckEnabled() || isDisposed()) return;

    delete _startupTimer;
    _startupTimer = new QTimer(this);
    _startupTimer->setSingleShot(true);
    _startupTimer->setInterval(_options.initialDelay);
    connect(_startupTimer, &QTimer::timeout, this, [this] {
        if (!isDisposed()) startDetached(checkForUpdates());
    });
    _startupTimer->start();

    delete _periodicTimer;
    _periodicTimer = new QTimer(this);
    _periodicTimer->setInterval(_options.checkInterval);
    connect(_periodicTimer, &QTimer::timeout, this, [this] {
        // A check may replace or clear _updateInfo, so this timer skips its turn while the archive
        // is being downloaded. Both timers start together: with the default options the checks
        // fall 4 s, 4 h and 8 h after start.
        if (!isDisposed() && !_downloading) startDetached(checkForUpdates());
    });
    _periodicTimer->start();
}

bool ZelvoDesktopUpdater::_autoCheckEnabled() const {
    // Only a stored false turns the checks off: a missing key, or a store
    // that cannot be read, schedules them.
    const ClientPreferences preferences(_options.settingsFile, nullptr);
    const std::optional<QString> stored = preferences.text(kAutoCheckKey);
    // " False " turns the checks off, while "0" or "no" leaves them on.
    return !stored || stored->trimmed().compare("false"_L1, Qt::CaseInsensitive) != 0;
}

void ZelvoDesktopUpdater::_loadMacBundleVersion() {
    const std::optional<QString> bundle = DesktopBundle::bundlePathOf(_executablePath());
    // Outside a bundle, or when its version cannot be read, the built-in version and build stand.
    if (!bundle) return;
    const std::optional<DesktopBundle::BundleVersion> declared = DesktopBundle::readBundleVersion(*bundle);
    if (!declared) return;
    const DesktopBundle::RunningVersion running =
        DesktopBundle::raisedBy({_currentVersion, _currentBuildNumber}, *declared);
    _currentVersion = running.version;
    _currentBuildNumber = running.build;
}

QString ZelvoDesktopUpdater::_executablePath() const {
    const QString path =
        _options.executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : _options.executablePath;
    // Symbolic links are resolved so that the bundle is looked for around the real file.
    // canonicalFilePath() is empty for a path that does not exist, and the path is then used as
    // given.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

QString ZelvoDesktopUpdater::_tempFolder() const {
    return _options.tempFolder.isEmpty() ? QDir::tempPath() : _options.tempFolder;
}

QCoro::Task<std::optional<ZelvoDesktopUpdateInfo>> ZelvoDesktopUpdater::checkForUpdates() {
    if (isDisposed()) co_return std::nullopt;
    // A copy, never the member itself: QCoro moves from a non-const value
    // given to co_return.
    if (_checking) {
        // This is the offer as it stood before the running check, not that check's result.
        const std::optional<ZelvoDesktopUpdateInfo> current = _updateInfo;
        co_return current;
    }
    // Set before the first suspension, so no other check can slip in. An exit that leaves the
    // updater alive has to clear it, or later checks would end at the test above.
    _checking = true;
    _safeNotify();

    const QUrl url = _options.manifestUrl;
    // Read once, so the manifest's address and the archive's are judged against the same origin
    // even if the linked master changes during the request.
    const std::optional<QUrl> origin = _options.masterOrigin ? _options.masterOrigin() : std::nullopt;
    if (!url.isValid() || url.scheme().isEmpty() || !UpdateSource::isAllowed(url, origin)) {
        qCDebug(lcZelvoUpdater) << "manifest address refused:" << url.toDisplayString();
        _checking = false;
        _safeNotify();
        co_return std::nullopt;
    }

    // Taken before the wait, during which the updater may be destroyed. Afterwards members are
    // reached through the guard, and only once destroyed() has been ruled out.
    const LifetimeGuard self(this);
    MasterRequest request{
        .verb = "GET", .url = url, .headers = {}, .body = {}, .deadline = _options.manifestDeadline};
    const MasterReply reply = co_await sendMasterRequest(_network, std::move(request));
    // Disposed meanwhile, the check still ends (and notifies no one).
    if (self.destroyed()) co_return std::nullopt;

    if (reply.answered() && reply.status == 200) {
        try {
            const ParsedJson doc = ParsedJson::parse(reply.body);
            if (!doc.isValid() || !doc.root().isObject()) throw MapReadError("manifest"_L1, u"an object"_s);
            const ZelvoDesktopUpdateInfo offer =
                ZelvoDesktopUpdateInfo::fromManifest(doc.root().toObject(), self->_appId.id);
            const int order = compareSemver(offer.version, self->_currentVersion);
            // The build number decides only between equal versions. Against 2.1.5 build 88,
            // 2.1.5+89 and 2.2.0+1 are newer; 2.1.5+88 and 2.1.4+200 are not.
            const bool newer = order > 0 || (order == 0 && offer.buildNumber > self->_currentBuildNumber);
            if (!newer || !offer.macosUrl) {
                // This also withdraws an offer held from an earlier check once the manifest no
                // longer announces a newer build. The status message stays as it was.
                self->_updateInfo.reset();
            } else if (!offer.hasUsableDigest()) {
                // Nothing unverified is installed: no digest, no offer.
                self->_updateInfo.reset();
                // Written directly rather than through _setStatus, so that receivers get one
                // notification at the end, with the offer, the message and _checking already in
                // agreement.
                self->_statusMessage =
                    QStringLiteral("Mise à jour v%1 indisponible : empreinte SHA-256 absente du manifeste.")
                        .arg(offer.version);
            } else if (!UpdateSource::isAllowed(QUrl(*offer.macosUrl), origin)) {
                self->_updateInfo.reset();
                self->_statusMessage =
                    QStringLiteral("Mise à jour v%1 indisponible : adresse de téléchargement non sécurisée.")
                        .arg(offer.version);
            } else {
                self->_updateInfo = offer;
                self->_statusMessage = QStringLiteral("Mise à jour v%1 disponible.").arg(offer.version);
            }
        } catch (const MapReadError &error) {
            // The held offer is not touched here, nor when the request fails: a short outage does
            // not take the pill away, and the check returns the earlier offer.
            qCDebug(lcZelvoUpdater) << "manifest unreadable:" << error.what();
        }
    } else {
        qCDebug(lcZelvoUpdater) << "manifest not read, status" << reply.status << reply.error;
    }

    self->_checking = false;
    self->_safeNotify();
    const std::optional<ZelvoDesktopUpdateInfo> held = self->_updateInfo;
    co_return held;
}

bool ZelvoDesktopUpdater::hasUpdate() const { return _updateInfo && _updateInfo->macosUrl; }

bool ZelvoDesktopUpdater::shouldShowBanner() const {
    if (!hasUpdate()) return false;
    // An empty _dismissedKey differs from every key, so a first offer shows. Dismissing 2.2.0+90
    // hides that build only; 2.2.0+91 brings the pill back.
    return _updateInfo->mandatory || _dismissedKey != _updateInfo->offerKey();
}

void ZelvoDesktopUpdater::dismissBanner() {
    if (isDisposed() || !_updateInfo || _updateInfo->mandatory) return;
    _dismissedKey = _updateInfo->offerKey();
    _safeNotify();
}

void ZelvoDesktopUpdater::dispose() {
    // The destructor calls dispose() too, so a second call has to end here.
    if (!markDisposed()) return;
    if (_startupTimer) _startupTimer->stop();
    if (_periodicTimer) _periodicTimer->stop();
    disconnect(this, &ZelvoDesktopUpdater::changed, nullptr, nullptr);
}

void ZelvoDesktopUpdater::_safeNotify() {
    if (!isDisposed()) emit changed();
}

void ZelvoDesktopUpdater::_setStatus(const QString &text) {
    // Stored before the notification, since receivers read the text from the updater when changed
    // arrives.
    _statusMessage = text;
    _safeNotify();
}
