#pragma once

// What the updater's tests share: a macOS-like place to install into (an app
// bundle with its Info.plist, a temporary folder, and stand-ins for the macOS
// tools that record their calls and fail on demand), update archives made
// with zip, and manifests.

#include "MacUpdateTools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QProcess;

namespace updatetest {

// <root>/<folder>/Zelvo Waiter.app, whose Contents hold "version" (what the
// stand-in `open` and the tests read), "team" (the signer the stand-in
// `codesign` reports) and an Info.plist; <root>/tmp; <root>/tools with the
// stand-ins, each appending "<name> <arguments>" to tools/calls.log.
//
// Faults, files in tools/ read by the stand-ins:
//   fail_codesign      the signature check fails
//   fail_ditto_extract `ditto -x -k` fails (unzip then takes over)
//   fail_mv_install    moving the new app out of the extraction folder fails
//   fail_ditto_copy    the next N copies fail, leaving a partial copy (N in the file)
//   refuse_admin       the administrator prompt is refused
//   fail_open          opening an app whose version is the file's text fails
class InstallPlace {
public:
    explicit InstallPlace(const QString &folder = QStringLiteral("Applications"),
                          const QString &plistVersion = QStringLiteral("2.1.5"), int plistBuild = 88);

    bool isValid() const { return _valid; }
    QString root() const { return _root.path(); }
    QString bundle() const;
    QString executable() const;
    QString tempFolder() const;
    QString toolsFolder() const;
    // The stand-ins' table; bash and unzip are the real ones.
    MacUpdateTools tools() const;

    void setFault(const QString &name, const QString &content = QStringLiteral("1")) const;
    // Contents/version of the installed bundle; empty when there is none.
    QString installedVersion() const;
    void setRunningTeam(const QString &team) const;
    QStringList calls() const;
    bool called(const QString &prefix) const;
    // Where a download leaves its archive: a private folder in tmp/.
    QString archiveFolder() const;

private:
    QTemporaryDir _root;
    QString _folder;
    bool _valid = false;
};

// A zip archive holding one bundle `appName` (Contents/version, Contents/team);
// an empty appName gives an archive without any bundle.
QByteArray zipArchive(const QString &appName, const QString &version, const QString &team);

QString sha256Hex(const QByteArray &bytes);

// Every field has an initializer, so that a test names only what changes.
struct ManifestOffer {
    QString version = QStringLiteral("2.2.0");
    qint64 build = 91;
    QString url{};
    std::optional<QString> sha256{};
    bool mandatory = false;
    QString title = QStringLiteral("Zelvo Waiter 2.2 est là");
    QStringList changelog{};
};
QByteArray manifest(const ManifestOffer &offer);

// The process id of a program that has already ended.
qint64 endedProcessId();

// The running "app" an install script waits for: a process that lives until
// end() (the updater's quit in a test).
class StandInApp {
public:
    StandInApp();
    ~StandInApp();
    qint64 pid() const;
    void end();

private:
    std::unique_ptr<QProcess> _process;
    qint64 _pid = 0;
};

} // namespace updatetest
