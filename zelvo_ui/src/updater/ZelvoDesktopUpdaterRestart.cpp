// The updater's hand-over: the install script written next to the verified
// archive, started detached, and the app's quit once it runs.
#include "ZelvoDesktopUpdater.h"

#include "DesktopBundle.h"
#include "UpdateInstallScript.h"
#include "UpdaterLog.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

bool writeScript(const QString &path, const QString &text) {
    if (text.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) return false;
    // Its owner's alone, like the folder it sits in.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QCoro::Task<bool> ZelvoDesktopUpdater::restartToUpdate() {
    if (isDisposed() || _installStarted || _downloading) co_return false;
    if (!_downloadedPath || !_archiveFolder || !QFileInfo::exists(*_downloadedPath)) {
        _setStatus(QStringLiteral("L'archive de la mise à jour est introuvable : relancez le téléchargement."));
        co_return false;
    }
    const QString executable = _executablePath();
    // Without a bundle of its own the app has no signer to hold the new
    // bundle to: the script would refuse it, after the app had quit.
    const std::optional<QString> runningBundle = DesktopBundle::bundlePathOf(executable);
    if (!runningBundle) {
        _setStatus(QStringLiteral("Installation impossible : l'application ne s'exécute pas depuis son bundle."));
        co_return false;
    }
    const QString target = DesktopBundle::installTargetFor(executable, _appId.bundleName);
    if (!DesktopBundle::isAcceptableInstallTarget(target)) {
        _setStatus(QStringLiteral("Installation impossible : emplacement de l'application invalide."));
        co_return false;
    }

    const QString scriptPath = _archiveFolder->filePath("zelvo_"_L1 + _appId.id + "_macos_updater.sh"_L1);
    if (!writeScript(scriptPath, UpdateInstallScript::text(_options.tools))) {
        _setStatus(QStringLiteral("Impossible de préparer l'installation de la mise à jour."));
        co_return false;
    }
    const UpdateInstallScript::Arguments arguments{
        .appProcessId = _options.processId > 0 ? _options.processId : QCoreApplication::applicationPid(),
        .archivePath = *_downloadedPath,
        .targetBundle = target,
        .bundleName = _appId.bundleName,
        .logFile = QDir(_tempFolder()).filePath("zelvo_"_L1 + _appId.id + "_macos_updater.log"_L1),
        .runningBundle = *runningBundle,
    };
    // From here the script owns the folder and removes it when done.
    _archiveFolder->setAutoRemove(false);
    if (!startDetachedInstallScript(_options.tools, scriptPath, arguments.toList(), _tempFolder())) {
        _archiveFolder->setAutoRemove(true);
        QFile::remove(scriptPath);
        _setStatus(QStringLiteral("Impossible de lancer l'installation de la mise à jour."));
        co_return false;
    }
    _installStarted = true;
    qCDebug(lcZelvoUpdater) << "install script started; quitting";

    const LifetimeGuard self(this);
    // The script is on its way; the app leaves a moment later.
    const std::chrono::milliseconds pause(300);
    co_await QCoro::sleepFor(pause);
    // Disposed meanwhile: the app is already on its way out.
    if (self.gone()) co_return true;
    if (self->_options.quit) {
        self->_options.quit();
    } else {
        QApplication::closeAllWindows();
    }
    co_return true;
}
