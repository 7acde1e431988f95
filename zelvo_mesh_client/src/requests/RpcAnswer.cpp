/*
 * Turns the master's JSON replies into result maps and error texts, and builds the request URL.
 * decodeMap comes first, and the other readers work on the map it gives. Both result builders end
 * in withAnswer, so a key the answer holds replaces the default computed here.
 */
#include "RpcAnswer.h"

#include "utils/MapReader.h"

using namespace Qt::Literals::StringLiterals;

namespace rpcanswer {

namespace {
QString serverErrorText(int status) { return QStringLiteral("Erreur serveur (HTTP %1)").arg(status); }
} // namespace

QJsonObject decodeMap(const QByteArray &body) {
    return mapread::decodeJson(QString::fromUtf8(body)).toObject();
}

std::optional<QUrl> requestUrl(const QString &baseUrl, const QString &path) {
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//"))) return std::nullopt;
    for (const QChar c : path) {
        if (c.isSpace() || c == u'?' || c == u'#' || c == u'\\') return std::nullopt;
    }
    // Strict mode makes a malformed base invalid instead of having Qt repair it.
    QUrl url(baseUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || url.host().isEmpty()) return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QStringLiteral("/")) return std::nullopt;
    // Strict mode keeps percent-encoded ids as they are: "/orders/a%20b" stays so, where the
    // default mode would encode the percent sign again. A malformed path leaves the URL invalid,
    // hence the second check.
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QJsonObject withAnswer(QJsonObject result, const QJsonObject &answer) {
    for (auto it = answer.constBegin(); it != answer.constEnd(); ++it) result.insert(it.key(), it.value());
    return result;
}

QJsonObject success(const QJsonObject &answer) {
    const QJsonValue own = mapread::get(answer, "success"_L1);
    return withAnswer(QJsonObject{{QStringLiteral("success"), own.isUndefined() ? QJsonValue(true) : own}},
                      answer);
}

// An empty answer with status 503 gives a null error_code and "Erreur serveur (HTTP 503)". When an
// answer has both texts, "error" is preferred here, while refusalText prefers "message".
QJsonObject refusal(int status, const QJsonObject &answer) {
    const QJsonValue code = mapread::first(answer, {"error_code"_L1, "code"_L1});
    const QJsonValue error = mapread::first(answer, {"error"_L1, "message"_L1});
    QJsonObject result{
        {QStringLiteral("success"), false},
        {QStringLiteral("status_code"), status},
        {QStringLiteral("error_code"), code.isUndefined() ? QJsonValue(QJsonValue::Null) : code},
        {QStringLiteral("error"), error.isUndefined() ? QJsonValue(serverErrorText(status)) : error},
    };
    return withAnswer(result, answer);
}

QString refusalText(int status, const QJsonObject &answer) {
    const QString text = mapread::textForm(mapread::first(answer, {"message"_L1, "error"_L1})).trimmed();
    return text.isEmpty() ? serverErrorText(status) : text;
}

bool successOf(const QJsonObject &answer) {
    const QJsonValue own = mapread::get(answer, "success"_L1);
    // A 2xx status alone does not settle it: {} counts as success, {"success": false} as a
    // refusal.
    return own.isUndefined() || mapread::flagTrueOnlyForTrue(own);
}

QString refusalInSuccessText(const QJsonObject &answer) {
    const QString text = mapread::textForm(mapread::first(answer, {"message"_L1, "error"_L1})).trimmed();
    return text.isEmpty() ? QStringLiteral("Opération refusée par la caisse principale.") : text;
}

QString refusalCode(const QJsonObject &answer) {
    return mapread::textForm(mapread::first(answer, {"error_code"_L1, "code"_L1})).trimmed().toUpper();
}

} // namespace rpcanswer
