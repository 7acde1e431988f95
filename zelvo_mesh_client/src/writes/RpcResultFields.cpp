/*
 * Reads single fields out of an answer map for the request readers, turning a missing or unusable
 * value into none so that callers need no type checks of their own.
 */
#include "RpcResultFields.h"

#include "utils/MapReader.h"

using namespace Qt::Literals::StringLiterals;

namespace RpcResultFields {

bool succeeded(const QJsonObject &result) {
    return mapread::flagTrueOnlyForTrue(result.value(QLatin1String("success")));
}

std::optional<qint64> positiveTabVersion(const QJsonObject &result) {
    const std::optional<qint64> version =
        mapread::truncatedIntegerOrIntegerText(result.value(QLatin1String("tab_version")));
    // Tested after the cut to a whole number: 12.7 gives 12, but 0.9 becomes 0 and so gives none.
    if (!version || *version <= 0) return std::nullopt;
    return version;
}

std::optional<QJsonArray> itemsList(const QJsonObject &result) {
    const QJsonValue items = result.value(QLatin1String("items"));
    if (!items.isArray()) return std::nullopt;
    return items.toArray();
}

std::optional<QStringList> trimmedIdList(const QJsonValue &value) {
    if (!value.isArray()) return std::nullopt;
    QStringList ids;
    for (const QJsonValue &element : value.toArray()) {
        const QString id = mapread::textForm(element).trimmed();
        // A list of nothing but blanks therefore gives an empty list, not none. Duplicates are
        // kept.
        if (!id.isEmpty()) ids.append(id);
    }
    return ids;
}

std::optional<QString> messageElseError(const QJsonObject &result) {
    const QJsonValue text = mapread::first(result, {"message"_L1, "error"_L1});
    return mapread::trimmedText(text);
}

std::optional<QString> refusalCode(const QJsonObject &result) {
    return mapread::trimmedText(mapread::first(result, {"error_code"_L1, "code"_L1}));
}

} // namespace RpcResultFields
