#pragma once

#include "RpcRequest.h"
#include "WriteInputs.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Requests and answers of the operations on a whole table: open, free,
// pre-bill (whole or split), covers, merge and transfer. None of them is
// queued and none carries an idempotency key: a failure goes back to the
// waiter, who may try again.
namespace TableOperationRequests {

// The clamps, applied before anything else in live and demo mode.
int clampedGuestCount(int guestCount); // 1..50
int clampedSplitCount(int splitCount); // 2..20

// The text of a refusal to put a table id into a path ("", "." or "..").
QString unusableTableIdError();

// Builders: a refusal only when the table id cannot stand in the path.
BuiltRequest openTable(const OpenTableInput &in, const QString &deviceId);
BuiltRequest freeTable(const FreeTableInput &in, const QString &deviceId);
BuiltRequest requestTablePreBill(const PreBillInput &in, const QString &deviceId);
RpcRequest requestSplitPreBill(const SplitPreBillInput &in, const QString &deviceId);
RpcRequest updateTableCovers(const UpdateCoversInput &in, const QString &deviceId);
RpcRequest mergeTables(const MergeTablesInput &in, const QString &deviceId);
RpcRequest transferTable(const TransferTableInput &in, const QString &deviceId);

// openTable and updateTableCovers: the table as the master now has it, for
// the table-updated applier (which replaces or appends it).
struct TableAnswer {
    bool success = false;
    std::optional<QJsonObject> table{};
};
TableAnswer readTableAnswer(const QJsonObject &result);

// freeTable: on a refusal, the master's own "message", else "error", trimmed,
// which replaces the request path's lastRpcError when there is one.
struct FreeTableAnswer {
    bool success = false;
    std::optional<QString> refusalText{};
};
FreeTableAnswer readFreeTableAnswer(const QJsonObject &result);

// The pre-bills, merge and transfer read only "success" (RpcResultFields::succeeded).

} // namespace TableOperationRequests
