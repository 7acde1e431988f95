/*
 * Turns names and addresses written by the master into checked file names and request targets.
 * extractBasename() and isStorableName() guard what may become a file in the cache folder, while
 * downloadUrl() and joinToBase() build the address and let through only http(s) URLs with a host.
 * originHeaders() then decides by sameOrigin() whether a request may carry the master's headers.
 * The functions share no state beyond two constants.
 */
#include "MediaPaths.h"

#include <QStringList>

namespace {

const QString kPartSuffix = QStringLiteral(".part");
const QString kMediaRoute = QStringLiteral("/api/media/");

bool isWebScheme(const QString &scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int portOrDefault(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    // The default port is filled in so that an https address without a port equals the same one
    // with 443. Another scheme without a port gives -1.
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

// An address we are willing to send a request to.
std::optional<QUrl> checkedWebUrl(const QUrl &url) {
    if (!url.isValid() || !isWebScheme(url.scheme().toLower()) || url.host().isEmpty()) return std::nullopt;
    return url;
}

} // namespace

namespace mediapaths {

QString extractBasename(const QString &path) {
    QString text = path.trimmed();
    if (text.isEmpty()) return {};
    const qsizetype query = text.indexOf(QLatin1Char('?'));
    if (query >= 0) text.truncate(query);
    const qsizetype fragment = text.indexOf(QLatin1Char('#'));
    if (fragment >= 0) text.truncate(fragment);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty parts are skipped, so "/media/logo/" gives "logo"; after the backslash replacement,
    // "pics\logo.png?v=2" gives "logo.png".
    const QStringList segments = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) return {};
    const QString &last = segments.constLast();
    if (last == QLatin1String(".") || last == QLatin1String("..")) return {};
    return last;
}

bool isStorableName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')))
        return false;
    // A stored "logo.png.part" would share its name with the temporary file of "logo.png" and be
    // removed by that file's next download.
    return !isPartialName(name);
}

QString partialName(const QString &name) { return name + kPartSuffix; }

bool isPartialName(const QString &name) { return name.endsWith(kPartSuffix); }

bool isRemoteUrl(const QString &path) {
    const QString lower = path.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
}

bool isAppAssetPath(const QString &path) {
    return path.startsWith(QLatin1String("assets/")) || path.startsWith(QLatin1String("packages/"));
}

QString normalizeBaseUrl(const QString &baseUrl) {
    QString text = baseUrl.trimmed();
    if (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

QString encodePathSegment(const QString &name) {
    // These five characters are left as they are beside the ones Qt never encodes: "a b(1).png"
    // becomes "a%20b(1).png", and a "/" becomes "%2F".
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArrayLiteral("!*'()")));
}

std::optional<QUrl> joinToBase(const QString &baseUrl, const QString &relative) {
    QUrl url(normalizeBaseUrl(baseUrl), QUrl::StrictMode);
    if (!checkedWebUrl(url)) return std::nullopt;

    QString rest = relative;
    // The fragment goes first, so a "?" inside it is not taken for the start of a query:
    // "a.png#x?y" has no query.
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0) rest.truncate(fragment);
    QString query;
    const qsizetype queryStart = rest.indexOf(QLatin1Char('?'));
    if (queryStart >= 0) {
        query = rest.mid(queryStart + 1);
        rest.truncate(queryStart);
    }
    // The normalized base has lost its trailing "/", so exactly one is needed here: base path
    // "/app/" and "media/a b.png" give "/app/media/a%20b.png".
    if (!rest.startsWith(QLatin1Char('/'))) rest.prepend(QLatin1Char('/'));

    // Tolerant mode keeps the master's percent-encoding and encodes what is
    // left raw (a blank), so the path goes out as the master wrote it.
    url.setPath(url.path(QUrl::FullyEncoded) + rest, QUrl::TolerantMode);
    if (queryStart >= 0) url.setQuery(query, QUrl::TolerantMode);
    url.setFragment(QString());
    return checkedWebUrl(url);
}

std::optional<QUrl> downloadUrl(const QString &name, const QString &relativeUrl, const QString &baseUrl) {
    const QString relative = relativeUrl.trimmed();
    // The name is raw text and must be encoded here; a relative URL from the manifest goes to
    // joinToBase() with its encoding kept.
    if (relative.isEmpty()) return joinToBase(baseUrl, kMediaRoute + encodePathSegment(name));
    if (isRemoteUrl(relative)) {
        QUrl url(relative, QUrl::TolerantMode);
        url.setFragment(QString());
        return checkedWebUrl(url);
    }
    return joinToBase(baseUrl, relative);
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    return a.scheme().toLower() == b.scheme().toLower() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOrDefault(a) == portOrDefault(b);
}

MediaRequestHeaders originHeaders(const QUrl &url, const QString &baseUrl,
                                  const std::function<MediaRequestHeaders()> &headers) {
    // headers() is not even called for a foreign address, so the lease is not fetched for it.
    if (!headers || !sameOrigin(url, QUrl(baseUrl))) return {};
    return headers();
}

} // namespace mediapaths
