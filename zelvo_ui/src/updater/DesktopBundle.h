#pragma once

#include <QString>

#include <optional>

// What the updater reads of the running app and its macOS bundle: version
// texts compared the semantic way, the bundle an executable lives in, the
// version its Info.plist declares, and where an update is installed.
namespace DesktopBundle {

// 1 when a is newer, -1 when b is newer, 0 when equal. Only the first three
// numeric parts count, after dropping a "+build" and a "-prerelease" suffix;
// a part that is not a number counts as 0.
int compareSemver(const QString &a, const QString &b);

// The bundle holding an executable: the path up to and including the ".app"
// of its first ".app/Contents/MacOS/"; none outside a bundle.
std::optional<QString> bundlePathOf(const QString &executablePath);

struct BundleVersion {
    QString version;            // CFBundleShortVersionString, trimmed; empty when absent
    std::optional<qint64> build; // CFBundleVersion read as an integer
};
// The versions of a bundle's Contents/Info.plist; none when it cannot be read.
std::optional<BundleVersion> readBundleVersion(const QString &bundlePath);

// The running version and build after reading the bundle's: the higher of
// the two, never lowered by the bundle.
struct RunningVersion {
    QString version;
    qint64 build = 0;
};
RunningVersion raisedBy(const RunningVersion &builtIn, const BundleVersion &bundle);

// The bundle an update replaces: the running bundle, unless it runs from a
// translocated copy or a mounted disk image (or outside a bundle), when it
// is "/Applications/" + bundleName.
QString installTargetFor(const QString &executablePath, const QString &bundleName);

// An install target the script accepts: an absolute, clean path ending in
// ".app" ("/" alone, relative paths and "." or ".." parts are refused).
bool isAcceptableInstallTarget(const QString &target);

} // namespace DesktopBundle
