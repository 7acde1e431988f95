/*
 * Turns a queued write into the JSON object that is stored and back again, and works out from a
 * write's path and body which tables it touches. fromJson takes the four fields that toJson writes
 * but refuses an element that could not be sent again, so its caller has to cope with none. The
 * path tests and tablesOfWrite work on text alone and keep no state.
 */
#include "OutboxEntry.h"

#include "utils/MapReader.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

QJsonObject OutboxEntry::toJson() const {
    return QJsonObject{
        {QStringLiteral("idempotency_key"), idempotencyKey},
        {QStringLiteral("path"), path},
        {QStringLiteral("body"), body},
        {QStringLiteral("created_at"), createdAt},
    };
}

std::optional<OutboxEntry> OutboxEntry::fromJson(const QJsonValue &value, const QString &now) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject map = value.toObject();
    const QString key = mapread::textForm(mapread::get(map, "idempotency_key"_L1)).trimmed();
    const QString path = mapread::textForm(mapread::get(map, "path"_L1)).trimmed();
    const QJsonValue body = map.value(QStringLiteral("body"));
    if (key.isEmpty() || path.isEmpty() || !body.isObject()) return std::nullopt;
    const QJsonValue created = mapread::get(map, "created_at"_L1);
    return OutboxEntry{key, path, body.toObject(),
                       mapread::isAbsent(created) ? now : mapread::textForm(created)};
}

bool OutboxEntry::isLineListWrite() const {
    return path.startsWith(QStringLiteral("/api/waiter/tables/")) && path.endsWith(QStringLiteral("/items"));
}

bool OutboxEntry::isKitchenBump() const {
    return path.startsWith(QStringLiteral("/api/kds/orders/")) && path.endsWith(QStringLiteral("/bump"));
}

// The body's ids come first, in the order of the keys, then the one from the path. For
// "/api/waiter/tables/12/items" with "table_id" "12" the result is just "12", since add() skips
// blanks and ids already listed.
QStringList OutboxEntry::tablesOfWrite(const QString &path, const QJsonObject &body) {
    QStringList tables;
    const auto add = [&tables](const QString &id) {
        if (!id.isEmpty() && !tables.contains(id)) tables.append(id);
    };
    for (const QLatin1StringView key :
         {"table_id"_L1, "source_table_id"_L1, "target_table_id"_L1, "from_table_id"_L1, "to_table_id"_L1})
        add(mapread::textForm(mapread::get(body, key)).trimmed());
    static const QString tablesPrefix = QStringLiteral("/api/waiter/tables/");
    if (path.startsWith(tablesPrefix)) {
        // The id is percent-encoded in the path but plain in the body, so "T%201" must become "T
        // 1" before the two can match.
        const QStringList segments = path.mid(tablesPrefix.size()).split(u'/');
        // "<id>/<operation>": the pay, merge and transfer paths name no table.
        if (segments.size() >= 2) add(QUrl::fromPercentEncoding(segments.first().toUtf8()).trimmed());
    }
    return tables;
}
