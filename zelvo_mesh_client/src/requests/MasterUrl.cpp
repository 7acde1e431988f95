/*
 * Puts host, port, path and query together into a QUrl, or gives nothing when a part is refused.
 * http, ws and httpBase only choose the scheme and, for httpBase, an empty path; build does the
 * work and checks host and port before it sets them. No state is kept between calls.
 */
#include "requests/MasterUrl.h"

namespace masterurl {

std::optional<QString> checkedHost(const QString &host) {
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    for (const QChar c : trimmed) {
        if (c.isSpace() || c == u'/' || c == u'#' || c == u'?' || c == u'@' || c == u'\\')
            return std::nullopt;
    }
    QUrl probe;
    probe.setScheme(QStringLiteral("http"));
    probe.setHost(trimmed, QUrl::StrictMode);
    if (!probe.isValid() || probe.host().isEmpty()) return std::nullopt;
    return trimmed;
}

bool isValidPort(qint64 port) { return port >= 1 && port <= 65535; }

QString formEncodedQuery(const QueryItems &query) {
    QStringList pairs;
    pairs.reserve(query.size());
    const auto encode = [](const QString &text) {
        // A plus sign in the text is already "%2B" here, so it stays distinct from a blank: "a
        // b+c" becomes "a+b%2Bc".
        return QString::fromLatin1(QUrl::toPercentEncoding(text))
            .replace(QStringLiteral("%20"), QStringLiteral("+"));
    };
    for (const auto &[key, value] : query) pairs << encode(key) + u'=' + encode(value);
    return pairs.join(u'&');
}

std::optional<QUrl> build(const QString &scheme, const QString &host, qint64 port, const QString &path,
                          const QueryItems &query) {
    const auto checked = checkedHost(host);
    if (!checked || !isValidPort(port)) return std::nullopt;
    QUrl url;
    url.setScheme(scheme);
    url.setHost(*checked, QUrl::StrictMode);
    // The range check has to precede this cast: 4294967376 would otherwise wrap to port 80 in 32
    // bits.
    url.setPort(static_cast<int>(port));
    url.setPath(path, QUrl::StrictMode);
    if (!query.isEmpty()) url.setQuery(formEncodedQuery(query), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<QUrl> http(const QString &host, qint64 port, const QString &path, const QueryItems &query) {
    return build(QStringLiteral("http"), host, port, path, query);
}

std::optional<QUrl> ws(const QString &host, qint64 port, const QString &path, const QueryItems &query) {
    return build(QStringLiteral("ws"), host, port, path, query);
}

std::optional<QString> httpBase(const QString &host, qint64 port) {
    const auto url = build(QStringLiteral("http"), host, port, QString());
    if (!url) return std::nullopt;
    return url->toString(QUrl::FullyEncoded);
}

} // namespace masterurl
