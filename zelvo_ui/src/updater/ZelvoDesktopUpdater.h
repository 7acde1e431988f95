#pragma once

#include "MacUpdateTools.h"
#include "ZelvoDesktopAppId.h"
#include "ZelvoDesktopUpdateInfo.h"
#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTemporaryDir;
class QTimer;

// Keeps the macOS app up to date without an app store: knows the running
// version, asks the update manifest for a newer build 4 s after start and
// every 4 hours, holds the offer for the pill and the dialog, downloads the
// archive (hashed as it arrives) and hands it to a detached install script
// before the app quits through its normal close path.
//
// Nothing unverified is installed: an offer without a SHA-256 digest, or
// whose archive is not served over https (plain http only from the master
// till's own origin), is not offered; the download must match the digest;
// the script installs only a bundle signed by the running bundle's Team ID.
//
// It notifies (changed) after each change, until dispose. All on the UI
// event loop; one check and one download at a time.
class ZelvoDesktopUpdater : public QObject, public Disposable {
    Q_OBJECT
public:
    struct Options {
        QUrl manifestUrl = defaultManifestUrl();
        std::chrono::milliseconds initialDelay = std::chrono::seconds(4);
        std::chrono::milliseconds checkInterval = std::chrono::hours(4);
        std::chrono::milliseconds manifestDeadline = std::chrono::seconds(25);
        // A download that brings no byte for this long fails.
        std::chrono::milliseconds stallTimeout = std::chrono::seconds(60);
        // A test run reads the running version and never schedules a check.
        bool testRun = false;
        // The running executable; empty: this process's, resolved.
        QString executablePath;
        // The process the install script waits for; 0: this process.
        qint64 processId = 0;
        // The preference store; empty: the application's default one.
        QString settingsFile;
        // Where the archive's own folder and the install log go; empty: the
        // system's temporary folder.
        QString tempFolder;
        // The master till's origin ("http://<ip>:<port>"), the one place
        // plain http is accepted from; none while no master is linked.
        std::function<std::optional<QUrl>()> masterOrigin;
        MacUpdateTools tools = MacUpdateTools::system();
        // How the app quits once the install script runs; empty: every
        // window is closed, the app's normal way out (its close handlers
        // still run, the last writes of an open screen still go out).
        std::function<void()> quit;
    };

    static QUrl defaultManifestUrl();

    explicit ZelvoDesktopUpdater(QObject *parent = nullptr);
    explicit ZelvoDesktopUpdater(Options options, QObject *parent = nullptr);
    ~ZelvoDesktopUpdater() override;

    // Once: reads the running version, then schedules the checks unless this
    // is a test run or the preference zelvo_desktop_auto_check_updates is
    // stored as false.
    void start();
    // The offer held after the check (none without one). A check already
    // running gives the current offer at once.
    QCoro::Task<std::optional<ZelvoDesktopUpdateInfo>> checkForUpdates();
    // Hides the pill for the current offer, unless it is mandatory.
    void dismissBanner();
    // Ends the updater: no timer, no notification afterwards. A check or a
    // download in flight finishes silently.
    void dispose();

    // Streams the offered archive to its own temporary folder and checks its
    // SHA-256; true when it is on disk and verified. While a download runs, a
    // second call joins it (its progress and its result) instead of starting
    // another. `onProgress` gets the fraction received when the size is known.
    QCoro::Task<bool> downloadUpdate(std::function<void(double)> onProgress = {});
    // Writes the install script next to the verified archive, starts it
    // detached and, once it runs, quits the app; true then. False, with a
    // status message, when there is no archive or the script could not be
    // written or started: the app goes on.
    QCoro::Task<bool> restartToUpdate();

    // 1 when a is newer, -1 when b is, 0 when equal (first three parts).
    static int compareSemver(const QString &a, const QString &b);

    bool hasUpdate() const;
    bool shouldShowBanner() const;

    const ZelvoDesktopAppId &appId() const { return _appId; }
    QUrl manifestUrl() const { return _options.manifestUrl; }
    std::chrono::milliseconds initialDelay() const { return _options.initialDelay; }
    std::chrono::milliseconds checkInterval() const { return _options.checkInterval; }
    QString currentVersion() const { return _currentVersion; }
    qint64 currentBuildNumber() const { return _currentBuildNumber; }
    bool isStarted() const { return _started; }
    bool isChecking() const { return _checking; }
    bool isDownloading() const { return _downloading; }
    double progress() const { return _progress; }
    std::optional<QString> downloadedPath() const { return _downloadedPath; }
    std::optional<ZelvoDesktopUpdateInfo> updateInfo() const { return _updateInfo; }
    std::optional<QString> dismissedKey() const { return _dismissedKey; }
    std::optional<QString> statusMessage() const { return _statusMessage; }
    // The one-shot first check and the periodic one; null until scheduled.
    QTimer *startupTimer() const { return _startupTimer; }
    QTimer *periodicTimer() const { return _periodicTimer; }

signals:
    void changed();

private:
    struct ActiveDownload;

    void _loadMacBundleVersion();
    void _safeNotify();
    QString _executablePath() const;
    QString _tempFolder() const;
    bool _autoCheckEnabled() const;
    void _setStatus(const QString &text);
    QCoro::Task<bool> _runDownload(std::shared_ptr<ActiveDownload> active);

    Options _options;
    ZelvoDesktopAppId _appId = ZelvoDesktopAppId::waiter();
    QString _currentVersion = QStringLiteral("2.1.5");
    qint64 _currentBuildNumber = 88;
    bool _started = false;
    bool _checking = false;
    bool _downloading = false;
    bool _installStarted = false;
    double _progress = 0;
    std::optional<QString> _downloadedPath;
    std::optional<ZelvoDesktopUpdateInfo> _updateInfo;
    std::optional<QString> _dismissedKey;
    std::optional<QString> _statusMessage;
    QTimer *_startupTimer = nullptr;
    QTimer *_periodicTimer = nullptr;
    QNetworkAccessManager *_network = nullptr;
    // The running download, joined by a second caller.
    std::shared_ptr<ActiveDownload> _activeDownload;
    // The private folder of the verified archive (and, later, the script).
    std::unique_ptr<QTemporaryDir> _archiveFolder;
};
