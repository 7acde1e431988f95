/*
 * Builds on disk what an update run needs, with bash scripts in place of macOS tools. The
 * InstallPlace constructor writes the bundle and the scripts under one temporary root, and tools()
 * hands out their paths. After that the test and the scripts talk through files: setFault() and
 * setRunningTeam() write what a script reads when called, and calls.log brings the calls back to
 * calls() and called(). A fault therefore has to be set before the tool runs. The free functions
 * make archives, manifests, and the process ids of programs that run or have ended.
 */
#include "UpdateTestKit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace updatetest {

namespace {

// Creates the parent folders first, so callers can name deep paths inside a bundle that does not
// exist yet. A short write counts as a failure; an older file of that name is replaced.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

// A file that is missing and one that is empty give the same result: no bytes.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stand-ins, each a bash script that logs its call next to itself.
const char *const kStandIns[][2] = {
    {"mv", R"sh(log "mv $*"
if [ -e "$d/fail_mv_install" ]; then case "$1" in *zelvo_suite_ext_*) exit 1 ;; esac; fi
exec /bin/mv "$@")sh"},
    {"ditto", R"sh(log "ditto $*"
if [ "$1" = "-x" ]; then
  [ -e "$d/fail_ditto_extract" ] && exit 1
  exec /usr/bin/unzip -q -o "$3" -d "$4"
fi
if [ -s "$d/fail_ditto_copy" ]; then
  n=$(cat "$d/fail_ditto_copy")
  if [ "$n" -gt 0 ]; then
    echo $((n - 1)) > "$d/fail_ditto_copy"
    mkdir -p "$2/Contents" && echo partial > "$2/Contents/partial"
    exit 1
  fi
fi
exec /bin/cp -R "$1" "$2")sh"},
    {"hdiutil", R"sh(log "hdiutil $*"
if [ "$1" = "attach" ]; then
  image=$2; shift 2; mount=""
  while [ $# -gt 0 ]; do [ "$1" = "-mountpoint" ] && mount=$2; shift; done
  exec /usr/bin/unzip -q -o "$image" -d "$mount"
fi
# Detaching leaves the mount point empty.
if [ "$1" = "detach" ]; then find "$2" -mindepth 1 -delete; fi
exit 0)sh"},
    {"codesign", R"sh(log "codesign $*"
app="${@: -1}"
team=$(cat "$app/Contents/team" 2>/dev/null)
if [ "$1" = "-d" ]; then
  echo "Executable=$app/Contents/MacOS/zelvo_waiter" >&2
  echo "TeamIdentifier=${team:-not set}" >&2
  exit 0
fi
[ -e "$d/fail_codesign" ] && exit 1
requirement=""
while [ $# -gt 1 ]; do [ "$1" = "-R" ] && requirement=$2; shift; done
[ -n "$team" ] && [[ "$requirement" == *"subject.OU] = \"$team\""* ]] || exit 3
exit 0)sh"},
    {"xattr", R"sh(log "xattr $*"
exit 0)sh"},
    {"open", R"sh(log "open $*"
app="${@: -1}"
if [ -e "$d/fail_open" ] && [ "$(cat "$app/Contents/version" 2>/dev/null)" = "$(cat "$d/fail_open")" ]; then exit 1; fi
exit 0)sh"},
    {"osascript", R"sh(log "osascript"
[ -e "$d/refuse_admin" ] && exit 1
while [ "$1" = "-e" ]; do shift 2; done
"$@")sh"},
};

} // namespace

// When the temporary folder cannot be made nothing is written and _valid stays false, so a test
// has to check isValid() before it uses the place.
InstallPlace::InstallPlace(const QString &folder, const QString &plistVersion, int plistBuild)
    : _folder(folder) {
    if (!_root.isValid()) return;
    const QByteArray plist = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
                             "\t<key>CFBundleShortVersionString</key>\n\t<string>" +
                             plistVersion.toUtf8() + "</string>\n\t<key>CFBundleVersion</key>\n\t<string>" +
                             QByteArray::number(plistBuild) + "</string>\n</dict></plist>\n";
    // The chain stops at the first write that fails. The installed bundle starts as version "old",
    // so a test tells an update from a refusal by that one word.
    bool ok = writeFile(executable(), "#!/bin/sh\n") && writeFile(bundle() + "/Contents/Info.plist", plist) &&
              writeFile(bundle() + "/Contents/version", "old") &&
              writeFile(bundle() + "/Contents/team", "ABCDE12345") && QDir().mkpath(tempFolder());
    for (const auto &[name, body] : kStandIns) {
        const QString path = toolsFolder() + u'/' + QLatin1StringView(name);
        // Each body gets the same head: `d` is the script's own folder, where the fault files and
        // calls.log lie, and `log` appends one line per call. The head has to come first, because
        // the bodies use both at once.
        ok = ok && writeFile(path, QByteArray("#!/bin/bash\nd=$(dirname \"$0\")\nlog() { printf '%s\\n' \"$1\" >> "
                                              "\"$d/calls.log\"; }\n") +
                                       body + '\n');
        // The tools are started by their path, so each script needs the owner's execute bit.
        ok = ok && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }
    _valid = ok;
}

QString InstallPlace::bundle() const { return _root.filePath(_folder + QStringLiteral("/Zelvo Waiter.app")); }
QString InstallPlace::executable() const { return bundle() + QStringLiteral("/Contents/MacOS/zelvo_waiter"); }
QString InstallPlace::tempFolder() const { return _root.filePath(QStringLiteral("tmp")); }
QString InstallPlace::toolsFolder() const { return _root.filePath(QStringLiteral("tools")); }

MacUpdateTools InstallPlace::tools() const {
    const QString t = toolsFolder() + u'/';
    return {.bash = QStringLiteral("/bin/bash"),
            .mv = t + QStringLiteral("mv"),
            .ditto = t + QStringLiteral("ditto"),
            .unzip = QStringLiteral("/usr/bin/unzip"),
            .hdiutil = t + QStringLiteral("hdiutil"),
            .codesign = t + QStringLiteral("codesign"),
            .xattr = t + QStringLiteral("xattr"),
            .osascript = t + QStringLiteral("osascript"),
            .open = t + QStringLiteral("open")};
}

void InstallPlace::setFault(const QString &name, const QString &content) const {
    writeFile(toolsFolder() + u'/' + name, content.toUtf8());
}

QString InstallPlace::installedVersion() const {
    return QString::fromUtf8(readFile(bundle() + QStringLiteral("/Contents/version"))).trimmed();
}

void InstallPlace::setRunningTeam(const QString &team) const {
    if (team.isEmpty()) {
        QFile::remove(bundle() + QStringLiteral("/Contents/team"));
    } else {
        writeFile(bundle() + QStringLiteral("/Contents/team"), team.toUtf8());
    }
}

// The lines stand in the order of the calls. Before the first call there is no log, which gives an
// empty list. An argument with a line break in it would show up as more than one entry.
QStringList InstallPlace::calls() const {
    return QString::fromUtf8(readFile(toolsFolder() + QStringLiteral("/calls.log"))).split(u'\n', Qt::SkipEmptyParts);
}

// Compares only the start of the line, so a test can leave out the arguments it does not care
// about.
bool InstallPlace::called(const QString &prefix) const {
    for (const QString &call : calls()) {
        if (call.startsWith(prefix)) return true;
    }
    return false;
}

// Gives a path only when exactly one folder matches; none or several give an empty string, so
// leftovers of another download cannot be taken for this one.
QString InstallPlace::archiveFolder() const {
    const QStringList found =
        QDir(tempFolder()).entryList({QStringLiteral("zelvo_waiter_update_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    return found.size() == 1 ? QDir(tempFolder()).filePath(found.first()) : QString();
}

// The bundle is laid out in a temporary folder that goes away on return, so the archive is read
// into memory before that. Any failure of zip gives empty bytes, which callers have to check.
QByteArray zipArchive(const QString &appName, const QString &version, const QString &team) {
    QTemporaryDir work;
    if (!work.isValid()) return {};
    QString entry = QStringLiteral("README.txt");
    if (appName.isEmpty()) {
        writeFile(work.filePath(entry), "no app here\n");
    } else {
        entry = appName;
        writeFile(work.filePath(appName + QStringLiteral("/Contents/version")), version.toUtf8());
        writeFile(work.filePath(appName + QStringLiteral("/Contents/team")), team.toUtf8());
        writeFile(work.filePath(appName + QStringLiteral("/Contents/MacOS/zelvo_waiter")), "#!/bin/sh\n");
    }
    QProcess zip;
    // Run from inside the folder, zip stores relative names such as "Zelvo
    // Waiter.app/Contents/version". Only `entry` is packed, so the archive does not take in
    // itself.
    zip.setWorkingDirectory(work.path());
    zip.start(QStringLiteral("/usr/bin/zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                               QStringLiteral("archive.zip"), entry});
    // Also false when zip could not be started at all.
    if (!zip.waitForFinished(30000) || zip.exitCode() != 0) return {};
    return readFile(work.filePath(QStringLiteral("archive.zip")));
}

QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Without a sha256 in the offer the key is left out altogether, while an empty string would still
// be written. It has to be inserted before `document` is built, since that takes a copy of
// `macos`.
QByteArray manifest(const ManifestOffer &offer) {
    QJsonObject macos{{QStringLiteral("url"), offer.url}};
    if (offer.sha256) macos.insert(QStringLiteral("sha256"), *offer.sha256);
    const QJsonObject document{
        {QStringLiteral("version"), offer.version},
        {QStringLiteral("buildNumber"), offer.build},
        {QStringLiteral("title"), offer.title},
        {QStringLiteral("changelog"), QJsonArray::fromStringList(offer.changelog)},
        {QStringLiteral("mandatory"), offer.mandatory},
        {QStringLiteral("releaseDate"), QStringLiteral("2024-06-10")},
        {QStringLiteral("suite"),
         QJsonObject{{QStringLiteral("waiter"), QJsonObject{{QStringLiteral("macos"), macos}}},
                     {QStringLiteral("kiosk_windows"), QJsonObject{{QStringLiteral("windowsUrl"),
                                                                    QStringLiteral("https://cdn.example/k.exe")}}}}},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// Gives 0 when the program could not be started.
qint64 endedProcessId() {
    QProcess process;
    process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0")});
    if (!process.waitForStarted(10000)) return 0;
    // Read while the process object still knows it: QProcess reports 0 once the program has ended.
    // The wait that follows reaps the child, so the id no longer answers a `kill -0`.
    const qint64 pid = process.processId();
    process.waitForFinished(10000);
    return pid;
}

// The id stays 0 when the program does not start. The sleep ends by itself after 60 seconds, which
// is the longest a test can count on it.
StandInApp::StandInApp()
    : _process(std::make_unique<QProcess>()) {
    _process->start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    if (_process->waitForStarted(10000)) _pid = _process->processId();
}

// Defined here because the header only declares QProcess, and the unique_ptr needs the full type
// to delete it.
StandInApp::~StandInApp() { end(); }

// Kept apart from the QProcess, so it still names the program after end().
qint64 StandInApp::pid() const { return _pid; }

// May be called more than once: after a test's own end() the destructor finds nothing running and
// returns.
void StandInApp::end() {
    if (_process->state() == QProcess::NotRunning) return;
    _process->kill();
    // Reaped at once: a zombie would still answer the script's kill -0.
    _process->waitForFinished(10000);
}

} // namespace updatetest
