#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// One write waiting in the offline outbox for the master: the request as it
// was sent (path and body, the body carrying its idempotency key) and when it
// was queued. The key identifies the entry: it is unique within the outbox and
// is sent again, unchanged, when the entry is replayed.
struct OutboxEntry {
    QString idempotencyKey; // trimmed, never empty
    QString path;           // appended to the master's base URL: "/api/waiter/tables/12/items"
    QJsonObject body;       // as sent, with its "idempotency_key"
    QString createdAt;      // local time of queueing, ISO-8601 without a zone

    // The stored form: {"idempotency_key", "path", "body", "created_at"}.
    QJsonObject toJson() const;
    // Reads one element of the stored form. None unless it is an object whose
    // key and path (as text, trimmed) are non-empty and whose body is an
    // object. An absent "created_at" becomes `now`.
    static std::optional<OutboxEntry> fromJson(const QJsonValue &value, const QString &now);

    // A write of a table's whole line list ("/api/waiter/tables/<id>/items").
    // Two of them with the same path concern the same table.
    bool isLineListWrite() const;
    // A kitchen ticket marked served ("/api/kds/orders/<id>/bump"); its table
    // is not named in the write.
    bool isKitchenBump() const;
    // The tables this entry writes to (see tablesOfWrite).
    QStringList tableIds() const { return tablesOfWrite(path, body); }

    // The tables a write concerns: the ids its body names ("table_id", and the
    // source, target, from and to tables of a merge or transfer), and the id
    // in a "/api/waiter/tables/<id>/<operation>" path. Empty for a write of no
    // table (a kitchen bump, a PIN check).
    static QStringList tablesOfWrite(const QString &path, const QJsonObject &body);
};
