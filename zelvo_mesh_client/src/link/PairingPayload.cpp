#include "PairingPayload.h"

#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultPort = 8089;

bool inPortRange(qint64 port) { return port >= 1 && port <= 65535; }

std::optional<QString> nonBlank(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// The text of the first key that is present and not null, trimmed.
QString firstPresentText(const QJsonObject &object, QLatin1StringView key, QLatin1StringView fallbackKey) {
    return mapread::textForm(mapread::first(object, {key, fallbackKey})).trimmed();
}

std::optional<PairingPayload> fromJsonObject(const QString &text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();

    PairingPayload payload;
    // An empty "ip" is not replaced by "host": the first present key decides.
    payload.host = firstPresentText(object, "ip"_L1, "host"_L1);
    if (payload.host.isEmpty()) return std::nullopt;

    // An integer (Qt keeps 8089.0 as one too), else the text form read as an
    // integer; 8089 when there is nothing readable.
    const qint64 portNumber =
        mapread::integerOrIntegerText(object.value(QStringLiteral("port"))).value_or(defaultPort);
    if (!inPortRange(portNumber)) return std::nullopt;
    payload.port = static_cast<int>(portNumber);

    payload.pairingCode = nonBlank(firstPresentText(object, "pin"_L1, "pairing_code"_L1));
    payload.storeName = nonBlank(firstPresentText(object, "store"_L1, "store_name"_L1));
    return payload;
}

// A query value decoded as in form encoding: percent escapes decoded and "+"
// read as a blank.
std::optional<QString> formValue(const QUrlQuery &query, const QString &key) {
    if (!query.hasQueryItem(key)) return std::nullopt;
    QString raw = query.queryItemValue(key, QUrl::FullyEncoded);
    raw.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

QString firstFormText(const QUrlQuery &query, const QString &key, const QString &fallbackKey) {
    if (auto v = formValue(query, key)) return v->trimmed();
    if (auto v = formValue(query, fallbackKey)) return v->trimmed();
    return QString();
}

std::optional<PairingPayload> fromLink(const QString &text, bool isZelvoLink) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    // Keep escapes as they are so that "%2B" and "+" stay apart until decoded.
    const QUrlQuery query(url.query(QUrl::FullyEncoded));

    PairingPayload payload;
    payload.host = firstFormText(query, QStringLiteral("ip"), QStringLiteral("host"));
    if (payload.host.isEmpty()) {
        if (isZelvoLink) return std::nullopt;
        payload.host = url.host().trimmed();
    }
    if (payload.host.isEmpty()) return std::nullopt;

    qint64 port = defaultPort;
    if (const auto portText = formValue(query, QStringLiteral("port"))) {
        const auto parsed = mapread::parseIntegerText(*portText);
        if (!parsed) return std::nullopt;
        port = *parsed;
    } else if (url.port() != -1) {
        port = url.port();
    }
    if (!inPortRange(port)) return std::nullopt;
    payload.port = static_cast<int>(port);

    payload.pairingCode =
        nonBlank(firstFormText(query, QStringLiteral("pin"), QStringLiteral("pairing_code")));
    payload.storeName = nonBlank(firstFormText(query, QStringLiteral("store"), QStringLiteral("store_name")));
    return payload;
}

std::optional<PairingPayload> fromAddress(const QString &text) {
    for (const QChar c : text) {
        if (c.isSpace()) return std::nullopt;
    }
    // A colon inside the text (neither its first nor its last character) makes
    // it host:port, split at the last colon; no other reading is tried then.
    bool innerColon = false;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) innerColon = innerColon || text.at(i) == u':';
    if (innerColon) {
        const qsizetype colon = text.lastIndexOf(u':');
        PairingPayload payload;
        payload.host = text.left(colon).trimmed();
        const auto port = mapread::parseIntegerText(text.mid(colon + 1).trimmed());
        if (payload.host.isEmpty() || !port || !inPortRange(*port)) return std::nullopt;
        payload.port = static_cast<int>(*port);
        return payload;
    }
    static const QRegularExpression plainHost(QStringLiteral("^[a-zA-Z0-9._-]+$"));
    if (!plainHost.match(text).hasMatch()) return std::nullopt;
    PairingPayload payload;
    payload.host = text;
    payload.port = defaultPort;
    return payload;
}

} // namespace

std::optional<PairingPayload> PairingPayload::parse(const QString &input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.startsWith(u'{') && text.endsWith(u'}')) return fromJsonObject(text);
    const QString lower = text.toLower();
    if (lower.startsWith(QStringLiteral("zelvo://"))) return fromLink(text, true);
    if (lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://"))) {
        return fromLink(text, false);
    }
    return fromAddress(text);
}
