/*
 * Works out which version of the app is running and where an update may be installed, using only
 * path text and the bundle's Info.plist. An executable path becomes a bundle path, the plist found
 * there yields a version and build, and these are merged with the built-in ones. The same bundle
 * lookup supplies the install target, which is then checked as text alone. The functions share no
 * changing state, and missing data falls back to the built-in version or the default folder.
 */
#include "DesktopBundle.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QList<int> versionParts(const QString &text) {
    QString core = text.section(u'+', 0, 0);
    core = core.section(u'-', 0, 0).trimmed();
    QList<int> parts;
    for (const QString &part : core.split(u'.')) {
        bool ok = false;
        const int n = part.toInt(&ok);
        parts << (ok ? n : 0);
    }
    return parts;
}

std::optional<QString> firstCapture(const QString &text, const QRegularExpression &pattern) {
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).trimmed();
}

} // namespace

namespace DesktopBundle {

// Missing parts read as 0, so "1.2" equals "1.2.0", and "1.2.0-beta" equals "1.2.0" because the
// suffix is gone before the comparison.
int compareSemver(const QString &a, const QString &b) {
    const QList<int> pa = versionParts(a);
    const QList<int> pb = versionParts(b);
    for (int i = 0; i < 3; ++i) {
        const int x = pa.value(i, 0);
        const int y = pb.value(i, 0);
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}

std::optional<QString> bundlePathOf(const QString &executablePath) {
    const QLatin1StringView marker(".app/Contents/MacOS/");
    const qsizetype at = executablePath.indexOf(marker);
    if (at < 0) return std::nullopt;
    // The 4 keeps ".app" itself: in "/Applications/X.app/Contents/MacOS/X" the marker starts at
    // 15, and the first 19 characters are "/Applications/X.app".
    return executablePath.left(at + 4);
}

std::optional<BundleVersion> readBundleVersion(const QString &bundlePath) {
    QFile plist(bundlePath + "/Contents/Info.plist"_L1);
    if (!plist.exists() || !plist.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(plist.readAll());
    static const QRegularExpression shortVersion(
        QStringLiteral("<key>CFBundleShortVersionString</key>\\s*<string>([^<]+)</string>"));
    static const QRegularExpression bundleVersion(
        QStringLiteral("<key>CFBundleVersion</key>\\s*<string>([^<]+)</string>"));
    BundleVersion found;
    found.version = firstCapture(text, shortVersion).value_or(QString());
    if (const std::optional<QString> build = firstCapture(text, bundleVersion)) {
        bool ok = false;
        const qint64 n = build->toLongLong(&ok);
        // A dotted build such as "1.2.3" fails the conversion and leaves the build unset, while
        // the version is still returned.
        if (ok) found.build = n;
    }
    return found;
}

// The version decides first, and builds are compared only on a tie. From 1.2.0 build 40, a bundle
// at 1.2.0 build 42 raises the build to 42, while 1.3.0 build 7 gives 1.3.0 build 7.
RunningVersion raisedBy(const RunningVersion &builtIn, const BundleVersion &bundle) {
    RunningVersion running = builtIn;
    if (bundle.version.isEmpty() || bundle.version == "0.0.0"_L1) return running;
    const int order = compareSemver(bundle.version, builtIn.version);
    if (order > 0) {
        running.version = bundle.version;
        if (bundle.build && *bundle.build > 0) running.build = *bundle.build;
    } else if (order == 0 && bundle.build && *bundle.build > builtIn.build) {
        running.build = *bundle.build;
    }
    return running;
}

QString installTargetFor(const QString &executablePath, const QString &bundleName) {
    const QString fallback = "/Applications/"_L1 + bundleName;
    const std::optional<QString> bundle = bundlePathOf(executablePath);
    if (!bundle) return fallback;
    // A quarantined app runs from a randomised read-only copy; an app run
    // from a disk image is on a read-only volume: neither can be replaced.
    if (bundle->contains("/AppTranslocation/"_L1) || bundle->startsWith("/Volumes/"_L1)) return fallback;
    return *bundle;
}

bool isAcceptableInstallTarget(const QString &target) {
    // "/.app" is exactly 5 characters, so the size test refuses a bundle with no name directly
    // under the root.
    if (!target.startsWith(u'/') || !target.endsWith(".app"_L1) || target.size() <= 5) return false;
    if (QDir::cleanPath(target) != target) return false;
    for (const QChar c : target) {
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

} // namespace DesktopBundle
