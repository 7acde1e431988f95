#pragma once

#include "RpcRequest.h"
#include "WriteInputs.h"

#include "models/orders/CartItem.h"
#include "models/orders/CourseType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Requests and answers of the writes that carry a table's order: the whole
// list of lines, the fire to the kitchen, and the bump of a served ticket.
// These are the writes that may wait in the offline outbox; they carry no key
// of their own, so the request path gives each a fresh one.
namespace OrderWriteRequests {

struct SyncTableItemsInput {
    QString tableId{};
    // The lines the waiter sees, in display order.
    QList<CartItem> lines{};
    // The table's lines this terminal could not read, as the master sent them.
    QList<QJsonObject> unreadableLines{};
    // The version the screen was based on; none: the stored one.
    std::optional<qint64> baseVersion{};
    // The client's stored version of the table (openTableVersionFor).
    std::optional<qint64> storedVersion{};
    int guestCount = 0;
    std::optional<QString> supervisorPin{};
    std::optional<qint64> waiterId{};
    QString waiterName{};
};

// The text of a refusal to put a kitchen ticket id into a path.
QString unusableTicketIdError();

// "items" carries each line's map in order, then the unreadable lines
// unchanged: a list write replaces the whole tab on the master, so a line left
// out would be deleted there although nobody here could see it.
BuiltRequest syncTableItems(const SyncTableItemsInput &in, const QString &deviceId);
BuiltRequest fireTableToKitchen(const FireTableInput &in, const QString &deviceId);
BuiltRequest bumpKitchenOrder(const QString &ticketId, const QString &deviceId);

struct SyncAnswer {
    bool success = false;
    // Becomes the table's stored version when present.
    std::optional<qint64> tabVersion{};
    // The master's lines of the tab; none: keep a copy of the lines sent.
    std::optional<QJsonArray> items{};
};
SyncAnswer readSyncAnswer(const QJsonObject &result);

struct FireAnswer {
    bool success = false;
    std::optional<qint64> tabVersion{};
    // None when the master did not report them (apart from an empty report).
    std::optional<QStringList> dispatchedLineIds{};
    QStringList skippedNoneStationIds{};
    // The tab's lines with their raised sent quantities; none: keep the lines
    // and notify nobody.
    std::optional<QJsonArray> items{};
};
// A refused, failed or queued fire gives the reset lists (none, empty).
FireAnswer readFireAnswer(const QJsonObject &result);

struct BumpAnswer {
    bool success = false;
    // The map for the kitchen-order-bumped applier (only on success).
    QJsonObject bumpMap{};
};
BumpAnswer readBumpAnswer(const QString &ticketId, const QJsonObject &result);

} // namespace OrderWriteRequests
