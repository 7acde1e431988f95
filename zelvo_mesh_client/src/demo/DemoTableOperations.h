#pragma once

#include "writes/TableOperationRequests.h"

#include <QDateTime>
#include <QString>

#include <optional>

class MasterState;

// The table operations of demo mode, done on the client's own state. Each
// gives whether it was taken; a refusal changes nothing. The clamps are
// applied by the caller, before anything else.
namespace DemoTableOperations {

bool openTable(MasterState &state, const TableOperationRequests::OpenTableInput &in, const QDateTime &now);

struct FreeOutcome {
    bool freed = false;
    // The text for lastRpcError on a refusal of a busy table; none when the
    // table is missing (lastRpcError then stays) or when it was freed.
    std::optional<QString> refusal{};
};
FreeOutcome freeTable(MasterState &state, const TableOperationRequests::FreeTableInput &in);

// Whole or split: the split count plays no part in the demo.
bool requestPreBill(MasterState &state, const QString &tableId, const QString &waiterName);
bool updateCovers(MasterState &state, const QString &tableId, int clampedGuestCount);
bool mergeTables(MasterState &state, const QString &sourceId, const QString &targetId, const QDateTime &now);
bool transferTable(MasterState &state, const QString &fromId, const QString &toId, const QDateTime &now);

} // namespace DemoTableOperations
