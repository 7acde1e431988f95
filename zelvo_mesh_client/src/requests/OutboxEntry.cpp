#include "OutboxEntry.h"

#include "utils/MapReader.h"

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
