// The updater's download: the offered archive streamed into a private
// temporary folder, hashed as it arrives and held to the manifest's digest.
#include "ZelvoDesktopUpdater.h"

#include "OneShotResult.h"
#include "Sha256Stream.h"
#include "UpdateDownload.h"
#include "UpdateSource.h"
#include "UpdaterLog.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

// One download and whoever waits for it: the caller that started it and
// those that joined it later (a dialog opened again from the pill).
struct ZelvoDesktopUpdater::ActiveDownload {
    // Called with a fraction from 0 to 1, and only when the server announced a total size.
    QList<std::function<void(double)>> listeners;
    // The stored copy and the one the caller awaits must share one outcome: finish() settles the
    // copy, which wakes the caller.
    QList<OneShotResult<bool>> joiners;

    // Passes one outcome to everyone who joined, then drops the callbacks and whatever they
    // captured.
    void finish(bool ok) {
        for (const OneShotResult<bool> &joiner : std::as_const(joiners)) joiner.settle(ok);
        joiners.clear();
        listeners.clear();
    }
};

QCoro::Task<bool> ZelvoDesktopUpdater::downloadUpdate(std::function<void(double)> onProgress) {
    // Once the install script has started, the archive belongs to it, so no new download may
    // replace it.
    if (isDisposed() || _installStarted) co_return false;
    if (_activeDownload) {
        // Holds the record across the wait, since _runDownload() resets _activeDownload before the
        // joiners are settled.
        const std::shared_ptr<ActiveDownload> active = _activeDownload;
        if (onProgress) active->listeners << std::move(onProgress);
        OneShotResult<bool> joined;
        active->joiners << joined;
        const bool ok = co_await joined;
        co_return ok;
    }
    if (!_updateInfo || !_updateInfo->macosUrl || _updateInfo->macosUrl->isEmpty()) {
        _setStatus(QStringLiteral("Aucun lien de téléchargement disponible pour cette plateforme."));
        co_return false;
    }

    const auto active = std::make_shared<ActiveDownload>();
    if (onProgress) active->listeners << std::move(onProgress);
    // Set before the first suspension, so a second call made meanwhile joins this download.
    _activeDownload = active;
    const bool ok = co_await _runDownload(active);
    // Works on the local record only, because the updater may have been destroyed during the
    // await. On the other ways out _activeDownload is already reset, so a call made from here on
    // starts afresh.
    active->finish(ok);
    co_return ok;
}

QCoro::Task<bool> ZelvoDesktopUpdater::_runDownload(std::shared_ptr<ActiveDownload> active) {
    // A copy, so the digest compared at the end belongs to the URL that was fetched even if
    // _updateInfo changes during the download.
    const ZelvoDesktopUpdateInfo offer = *_updateInfo;
    const QUrl url(*offer.macosUrl);
    // Also makes restartToUpdate() refuse until the archive is verified.
    _downloading = true;
    _progress = 0;
    _statusMessage = QStringLiteral("Téléchargement de %1 v%2…").arg(_appId.displayName, offer.version);
    _safeNotify();

    const LifetimeGuard self(this);
    // Clears the running download and reports a failure, in every way out
    // but success.
    // Called only while the updater is there.
    auto fail = [&self](const QString &status) {
        // Reset before the notification, so a retry made in response starts a new download and
        // doesn't join the failed one.
        self->_activeDownload.reset();
        self->_downloadedPath.reset();
        // Deletes the folder of an earlier download; the current attempt's folder is still a local
        // and goes when the coroutine ends.
        self->_archiveFolder.reset();
        self->_downloading = false;
        self->_statusMessage = status;
        self->_safeNotify();
        return false;
    };
    const QString failedPrefix = QStringLiteral("Échec du téléchargement : ");

    // Without a digest the archive could never be accepted, so nothing is fetched.
    if (!offer.hasUsableDigest()) {
        co_return fail(failedPrefix + QStringLiteral("aucune empreinte SHA-256 valide pour cette archive."));
    }
    const std::optional<QUrl> origin = _options.masterOrigin ? _options.masterOrigin() : std::nullopt;
    if (!UpdateSource::isAllowed(url, origin)) {
        co_return fail(failedPrefix + QStringLiteral("adresse de téléchargement non sécurisée (https requis)."));
    }
    // A folder of its own, created private: no other download, and no other
    // user of the machine, shares or predicts the archive's path.
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(_tempFolder()).filePath("zelvo_"_L1 + _appId.id + "_update_XXXXXX"_L1));
    if (!folder->isValid()) {
        co_return fail(failedPrefix + QStringLiteral("dossier temporaire indisponible."));
    }
    const QString archivePath = folder->filePath(
        UpdateSource::archiveFileName(url, _appId.id, QDateTime::currentMSecsSinceEpoch()));

    UpdateDownloadRequest request;
    request.url = url;
    request.filePath = archivePath;
    request.stallTimeout = _options.stallTimeout;
    request.onBytes = [self, active](qint64 received, std::optional<qint64> total) {
        if (self.destroyed()) return;
        if (total) {
            // 3 MB of 12 MB gives 0.25; the clamp holds the value at 1 if more arrives than was
            // announced.
            self->_progress = std::clamp(double(received) / double(*total), 0.0, 1.0);
            for (const auto &listener : std::as_const(active->listeners)) listener(self->_progress);
            // A listener may have destroyed the updater.
            if (self.destroyed()) return;
        } else {
            // With no total there is no fraction to compute: the bar rests at half and the
            // listeners aren't called.
            self->_progress = 0.5;
        }
        if (!self->isDisposed()) emit self->changed();
    };
    const UpdateDownloadResult result = co_await downloadUpdateArchive(_network, std::move(request));
    // Returning here also deletes the local folder with whatever was written to it.
    if (self.destroyed()) co_return false;

    if (!result.ok) co_return fail(failedPrefix + result.error);
    self->_statusMessage = QStringLiteral("Vérification cryptographique SHA-256…");
    self->_safeNotify();
    // The hash was built while the bytes arrived, so the file isn't read again. The dereference
    // relies on the hasUsableDigest() check above.
    if (!sha256DigestsMatch(*offer.macosSha256, result.sha256)) {
        qCDebug(lcZelvoUpdater) << "archive digest mismatch";
        co_return fail(QStringLiteral("Échec de vérification d'intégrité (SHA-256 invalide)."));
    }

    self->_activeDownload.reset();
    // Moving the folder into the member keeps the archive on disk after this coroutine ends;
    // restartToUpdate() needs both the folder and the path.
    self->_archiveFolder = std::move(folder);
    self->_downloadedPath = archivePath;
    self->_progress = 1;
    self->_downloading = false;
    self->_statusMessage = QStringLiteral("Téléchargement prêt. Redémarrage…");
    self->_safeNotify();
    co_return true;
}
