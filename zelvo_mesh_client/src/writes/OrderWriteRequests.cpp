/*
 * Builds the requests that send a table's lines, fire them to the kitchen or bump a ticket, and
 * reads the master's answers to them. Each builder first checks the id that goes into the path and
 * returns a refusal when it cannot stand there; otherwise it fills a body and marks the request as
 * one that may be queued. The readers return early on a failed answer, so a caller checks success
 * before it uses the other fields, which then hold only their defaults.
 */
#include "OrderWriteRequests.h"

#include "BodyFields.h"
#include "RpcResultFields.h"
#include "TableOperationRequests.h"

namespace OrderWriteRequests {

namespace {

const QString kTableId = QStringLiteral("table_id");
const QString kDeviceId = QStringLiteral("device_id");
const QString kServed = QStringLiteral("served");

// Encoding keeps a slash inside an id from splitting the path: the id "a/b" with the action "fire"
// ends in "a%2Fb/fire". The action is joined unencoded, so it must be a plain literal.
QString tablePath(const QString &tableId, const QString &action) {
    return QStringLiteral("/api/waiter/tables/") + PathSegment::encodedId(tableId) + QLatin1Char('/') +
           action;
}

RpcRequest queueable(QString path, QJsonObject body) {
    return RpcRequest{.path = std::move(path), .body = std::move(body), .queueOnNetworkFailure = true};
}

} // namespace

QString unusableTicketIdError() { return QStringLiteral("Bon de cuisine introuvable."); }

BuiltRequest syncTableItems(const SyncTableItemsInput &in, const QString &deviceId) {
    if (!PathSegment::isUsableSegment(in.tableId))
        return RefusedRequest{TableOperationRequests::unusableTableIdError()};
    QJsonArray items;
    for (const CartItem &line : in.lines) items.append(line.toMap());
    for (const QJsonObject &raw : in.unreadableLines) items.append(raw);

    QJsonObject body{{kTableId, in.tableId},
                     {QStringLiteral("items"), items},
                     {QStringLiteral("guest_count"), in.guestCount},
                     {QStringLiteral("waiter_name"), in.waiterName}};
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    // The screen's version wins over the stored one, even when it is older: with base 7 and stored
    // 9, 7 is sent, which tells the master what the waiter's list was based on. With neither, the
    // field is left out.
    if (const std::optional<qint64> base = in.baseVersion ? in.baseVersion : in.storedVersion)
        body.insert(QStringLiteral("base_version"), *base);
    body.insert(kDeviceId, deviceId);
    return queueable(tablePath(in.tableId, QStringLiteral("items")), std::move(body));
}

BuiltRequest fireTableToKitchen(const FireTableInput &in, const QString &deviceId) {
    if (!PathSegment::isUsableSegment(in.tableId))
        return RefusedRequest{TableOperationRequests::unusableTableIdError()};
    QJsonObject body{{kTableId, in.tableId}, {QStringLiteral("server_name"), in.serverName}};
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    // No course leaves the key out of the body, whereas include_held is sent for true and false
    // alike.
    if (in.onlyCourse) body.insert(QStringLiteral("only_course"), CourseTypes::name(*in.onlyCourse));
    body.insert(QStringLiteral("include_held"), in.includeHeld);
    body.insert(kDeviceId, deviceId);
    return queueable(tablePath(in.tableId, QStringLiteral("fire")), std::move(body));
}

BuiltRequest bumpKitchenOrder(const QString &ticketId, const QString &deviceId) {
    if (!PathSegment::isUsableSegment(ticketId)) return RefusedRequest{unusableTicketIdError()};
    QJsonObject body{
        {QStringLiteral("order_id"), ticketId}, {QStringLiteral("status"), kServed}, {kDeviceId, deviceId}};
    return queueable(QStringLiteral("/api/kds/orders/") + PathSegment::encodedId(ticketId) +
                         QStringLiteral("/bump"),
                     std::move(body));
}

SyncAnswer readSyncAnswer(const QJsonObject &result) {
    SyncAnswer answer;
    answer.success = RpcResultFields::succeeded(result);
    if (!answer.success) return answer;
    answer.tabVersion = RpcResultFields::positiveTabVersion(result);
    answer.items = RpcResultFields::itemsList(result);
    return answer;
}

FireAnswer readFireAnswer(const QJsonObject &result) {
    FireAnswer answer;
    answer.success = RpcResultFields::succeeded(result);
    if (!answer.success) return answer;
    answer.tabVersion = RpcResultFields::positiveTabVersion(result);
    answer.dispatchedLineIds =
        RpcResultFields::trimmedIdList(result.value(QLatin1String("dispatched_line_ids")));
    // Unlike the dispatched ids above, a missing list and an empty one both end up empty here.
    answer.skippedNoneStationIds =
        RpcResultFields::trimmedIdList(result.value(QLatin1String("skipped_none_station_ids")))
            .value_or(QStringList{});
    answer.items = RpcResultFields::itemsList(result);
    return answer;
}

BumpAnswer readBumpAnswer(const QString &ticketId, const QJsonObject &result) {
    BumpAnswer answer;
    answer.success = RpcResultFields::succeeded(result);
    if (!answer.success) return answer;
    // Built from the caller's ticket id and the status that was sent, so a bare success is enough
    // to apply the bump.
    answer.bumpMap = QJsonObject{{QStringLiteral("order_id"), ticketId}, {QStringLiteral("status"), kServed}};
    const QJsonValue orderStatus = result.value(QLatin1String("order_status"));
    // The status is passed on with whatever JSON type it has, while the order below is taken only
    // when it is an object.
    if (!orderStatus.isUndefined() && !orderStatus.isNull())
        answer.bumpMap.insert(QStringLiteral("order_status"), orderStatus);
    const QJsonValue order = result.value(QLatin1String("order"));
    if (order.isObject()) answer.bumpMap.insert(QStringLiteral("order"), order);
    return answer;
}

} // namespace OrderWriteRequests
