#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Readers of the request path's result map shared by the writes' answers. The
// map always holds "success"; a 2xx answer without one already reads true
// there, so here only the boolean true counts (1 or "true" do not).
namespace RpcResultFields {

bool succeeded(const QJsonObject &result);

// "tab_version" made whole (a real is cut toward zero, integer text is
// parsed), kept only when above 0; anything else leaves the stored version.
std::optional<qint64> positiveTabVersion(const QJsonObject &result);

// "items" when it is a list; the caller reads the lines with its catalogue.
std::optional<QJsonArray> itemsList(const QJsonObject &result);

// A list of ids: each element's text form, trimmed, blanks dropped, in order;
// none when the value is not a list (so "not reported" stays apart from an
// empty report).
std::optional<QStringList> trimmedIdList(const QJsonValue &value);

// The answer's "message", else its "error", as text and trimmed; none when
// that is absent or blank.
std::optional<QString> messageElseError(const QJsonObject &result);

// The master's code of a refusal: "error_code", else "code", as text and
// trimmed; none when that is absent or blank.
std::optional<QString> refusalCode(const QJsonObject &result);

} // namespace RpcResultFields
