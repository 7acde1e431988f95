/*
 * Builds the requests that open, free, merge, transfer or bill a table or change its covers, and
 * reads the answers to them. Operations with the table id in their path check that id first and
 * may return a refusal; those with a fixed path carry ids only in the body and always return a
 * request. None of these requests is marked for the offline queue, so a network failure is not
 * turned into a later retry. The readers take success first and fill the remaining field according
 * to it.
 */
#include "TableOperationRequests.h"

#include "BodyFields.h"
#include "RpcResultFields.h"

#include <algorithm>

namespace TableOperationRequests {

namespace {

const QString kTableId = QStringLiteral("table_id");
const QString kDeviceId = QStringLiteral("device_id");
const QString kGuestCount = QStringLiteral("guest_count");
const QString kWaiterName = QStringLiteral("waiter_name");
const QString kOperatorName = QStringLiteral("operator_name");

// The id becomes one encoded segment, so "a/b" is sent as "a%2Fb". Encoding does not alter "." or
// "..", which is why callers test the id with isUsableSegment beforehand.
QString tablePath(const QString &tableId, const QString &action) {
    return QStringLiteral("/api/waiter/tables/") + PathSegment::encodedId(tableId) + QLatin1Char('/') +
           action;
}

// Leaves queueOnNetworkFailure at false and the idempotency key unset, the defaults of RpcRequest.
RpcRequest unqueued(QString path, QJsonObject body) {
    return RpcRequest{.path = std::move(path), .body = std::move(body)};
}

} // namespace

// Values outside the range move to the nearest bound: 0 guests become 1, and 80 become 50.
int clampedGuestCount(int guestCount) { return std::clamp(guestCount, 1, 50); }
// A split needs at least two parts, so 1 becomes 2, and 35 is cut to 20.
int clampedSplitCount(int splitCount) { return std::clamp(splitCount, 2, 20); }

QString unusableTableIdError() { return QStringLiteral("Table introuvable."); }

BuiltRequest openTable(const OpenTableInput &in, const QString &deviceId) {
    if (!PathSegment::isUsableSegment(in.tableId)) return RefusedRequest{unusableTableIdError()};
    // The guest count goes out as given here; updateTableCovers is the operation that clamps it.
    QJsonObject body{{kTableId, in.tableId}, {kGuestCount, in.guestCount}, {kWaiterName, in.waiterName}};
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    body.insert(kDeviceId, deviceId);
    return unqueued(tablePath(in.tableId, QStringLiteral("open")), std::move(body));
}

BuiltRequest freeTable(const FreeTableInput &in, const QString &deviceId) {
    if (!PathSegment::isUsableSegment(in.tableId)) return RefusedRequest{unusableTableIdError()};
    QJsonObject body{{kTableId, in.tableId}};
    BodyFields::insertTrimmedUnlessBlank(body, QStringLiteral("reason"), in.reason);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    // Sent as typed, unlike the other operations.
    body.insert(kOperatorName, in.operatorName);
    BodyFields::insertWaiterId(body, in.waiterId);
    body.insert(kDeviceId, deviceId);
    return unqueued(tablePath(in.tableId, QStringLiteral("free")), std::move(body));
}

BuiltRequest requestTablePreBill(const PreBillInput &in, const QString &deviceId) {
    if (!PathSegment::isUsableSegment(in.tableId)) return RefusedRequest{unusableTableIdError()};
    QJsonObject body{{kTableId, in.tableId}, {kWaiterName, in.waiterName}};
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    body.insert(kDeviceId, deviceId);
    return unqueued(tablePath(in.tableId, QStringLiteral("prebill")), std::move(body));
}

// The path is fixed and the id travels in the body, so there is no segment to check and no refusal
// to return. The split count is clamped before sending, so the master may be asked for a different
// number than the caller gave.
RpcRequest requestSplitPreBill(const SplitPreBillInput &in, const QString &deviceId) {
    QJsonObject body{{kTableId, in.tableId},
                     {QStringLiteral("split_count"), clampedSplitCount(in.splitCount)},
                     {kWaiterName, in.waiterName}};
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    body.insert(kDeviceId, deviceId);
    return unqueued(QStringLiteral("/api/tables/split-prebill"), std::move(body));
}

RpcRequest updateTableCovers(const UpdateCoversInput &in, const QString &deviceId) {
    // Clamped before it is sent, so clearing the covers to 0 reaches the master as 1 guest.
    QJsonObject body{{kTableId, in.tableId}, {kGuestCount, clampedGuestCount(in.guestCount)}};
    BodyFields::insertTrimmedUnlessBlank(body, kOperatorName, in.operatorName);
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    body.insert(kDeviceId, deviceId);
    return unqueued(QStringLiteral("/api/tables/covers"), std::move(body));
}

RpcRequest mergeTables(const MergeTablesInput &in, const QString &deviceId) {
    // Direction matters: the source and target ids are sent under separate keys, in the roles the
    // caller gave them.
    QJsonObject body{{QStringLiteral("source_table_id"), in.sourceTableId},
                     {QStringLiteral("target_table_id"), in.targetTableId}};
    BodyFields::insertTrimmedUnlessBlank(body, kOperatorName, in.operatorName);
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    body.insert(kDeviceId, deviceId);
    return unqueued(QStringLiteral("/api/waiter/tables/merge"), std::move(body));
}

RpcRequest transferTable(const TransferTableInput &in, const QString &deviceId) {
    // The same shape as a merge, but with the keys from_table_id and to_table_id and a path of its
    // own.
    QJsonObject body{{QStringLiteral("from_table_id"), in.fromTableId},
                     {QStringLiteral("to_table_id"), in.toTableId}};
    BodyFields::insertTrimmedUnlessBlank(body, kOperatorName, in.operatorName);
    BodyFields::insertWaiterId(body, in.waiterId);
    BodyFields::insertSupervisorPin(body, in.supervisorPin);
    body.insert(kDeviceId, deviceId);
    return unqueued(QStringLiteral("/api/waiter/tables/transfer"), std::move(body));
}

TableAnswer readTableAnswer(const QJsonObject &result) {
    TableAnswer answer;
    answer.success = RpcResultFields::succeeded(result);
    const QJsonValue table = result.value(QLatin1String("table"));
    // A table sent along with a refusal is ignored, and a success without a table object leaves
    // this field at its default, so callers must handle a success that brings no table.
    if (answer.success && table.isObject()) answer.table = table.toObject();
    return answer;
}

FreeTableAnswer readFreeTableAnswer(const QJsonObject &result) {
    FreeTableAnswer answer;
    answer.success = RpcResultFields::succeeded(result);
    // The text is read only for a refusal, and it may still be none when the master gave neither a
    // message nor an error.
    if (!answer.success) answer.refusalText = RpcResultFields::messageElseError(result);
    return answer;
}

} // namespace TableOperationRequests
