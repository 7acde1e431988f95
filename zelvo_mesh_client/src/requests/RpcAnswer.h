#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// Reading the master's answers to writes, and the result maps made from them.
namespace rpcanswer {

// The answer body as a map: anything but a JSON object reads as an empty map.
QJsonObject decodeMap(const QByteArray &body);

// The master's base URL with `path` as its path; none unless the base is an
// http URL with a host and no path, and the path starts with "/" and holds no
// query, fragment, blank or backslash (ids in it come percent-encoded).
std::optional<QUrl> requestUrl(const QString &baseUrl, const QString &path);

// `result` with every key of the answer copied in (the answer's value wins).
QJsonObject withAnswer(QJsonObject result, const QJsonObject &answer);

// A 2xx answer: "success" is the answer's own, true when it has none.
QJsonObject success(const QJsonObject &answer);

// Any other status: "success" false, the status, the master's code (null when
// it gives none) and its error text, then the answer's keys.
QJsonObject refusal(int status, const QJsonObject &answer);

// The text for lastRpcError of a refusal: the answer's "message", else its
// "error", trimmed; when empty, "Erreur serveur (HTTP <status>)".
QString refusalText(int status, const QJsonObject &answer);

// The refusal code: "error_code", else "code", as text, trimmed, upper-cased.
QString refusalCode(const QJsonObject &answer);

// Whether a 2xx answer took the write: its "success" is the boolean true, or
// it has none.
bool successOf(const QJsonObject &answer);

// The text for lastRpcError of a 2xx answer that refused ("success" false):
// its "message", else its "error", trimmed; when empty, a refusal text.
QString refusalInSuccessText(const QJsonObject &answer);

} // namespace rpcanswer
