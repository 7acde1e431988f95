/*
 * Carries out the demo's table operations directly on MasterState, with no request to a master.
 * Each one first looks the table up and gives up before any write if it is missing, then writes
 * the changed record back along with the tab lines, tab header and ready alerts kept under the
 * same table id. Merging and transferring work from copies of both records taken at the start, so
 * the source's values can still be read while its tab is being emptied.
 */
#include "demo/DemoTableOperations.h"

#include "writes/PinShape.h"
#include "writes/TabLines.h"

#include "state/MasterState.h"

namespace {

using Changes = RestaurantTable::Changes;

RestaurantTable freed(const RestaurantTable &table) {
    return table.copyWith(Changes{.status = TableStatus::free, .clearActiveOrder = true});
}

// Busy means the tab holds lines, or the kitchen still has a ticket for the table that is neither
// served nor cancelled. Void notices are skipped, so a pending notice alone does not hold a table.
// An id without a tab gives an empty list here and falls through to the tickets.
bool isBusy(const MasterState &state, const QString &tableId) {
    if (!state.openTableItems().value(tableId).isEmpty()) return true;
    for (const KitchenOrder &ticket : state.kitchenOrders()) {
        if (ticket.tableId() != tableId || ticket.isVoidNotice()) continue;
        if (ticket.status() != KitchenStatus::served && ticket.status() != KitchenStatus::cancelled)
            return true;
    }
    return false;
}

} // namespace

namespace DemoTableOperations {

bool openTable(MasterState &state, const TableOperationRequests::OpenTableInput &in, const QDateTime &now) {
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, in.tableId);
    if (!table) return false;
    // Opening a table that is already in use keeps its status and its first seating time: one at
    // billRequested stays there, and only a free one becomes occupied.
    const RestaurantTable opened = table->copyWith(Changes{
        .status = table->status() == TableStatus::free ? TableStatus::occupied : table->status(),
        .waiterName = in.waiterName,
        .activeWaiterId = in.waiterId,
        .guestCount = in.guestCount,
        .seatedAt = table->seatedAt().value_or(now),
    });
    state.upsertTable(opened);
    // The empty list is written only when the table has no entry yet, so opening it again does not
    // wipe lines already ordered.
    if (!state.openTableItems().contains(in.tableId)) state.setReadableTabLines(in.tableId, {});
    state.setTabHeader(in.tableId, TabLines::demoHeader(opened, in.guestCount, in.waiterName));
    return true;
}

FreeOutcome freeTable(MasterState &state, const TableOperationRequests::FreeTableInput &in) {
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, in.tableId);
    if (!table) return {};
    if (isBusy(state, in.tableId)) {
        // The PIN is judged by its shape alone, after trimming: " 1234 " passes, while "123" or no
        // PIN is refused. It is checked before the reason, so a request lacking both gets the PIN
        // text. A table that is not busy needs neither.
        if (!PinShape::isFourToEightAsciiDigits(in.supervisorPin.value_or(QString()).trimmed())) {
            return {.refusal = QStringLiteral(
                        "Code PIN superviseur requis ou invalide pour libérer une table occupée.")};
        }
        if (in.reason.trimmed().isEmpty()) {
            return {
                .refusal = QStringLiteral(
                    "Un motif obligatoire est requis pour libérer une table avec des articles en cours.")};
        }
    }
    state.upsertTable(freed(*table));
    TabLines::dropTab(state, in.tableId);
    return {.freed = true};
}

bool requestPreBill(MasterState &state, const QString &tableId, const QString &waiterName) {
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, tableId);
    if (!table) return false;
    state.upsertTable(
        table->copyWith(Changes{.status = TableStatus::billRequested, .waiterName = waiterName}));
    return true;
}

bool updateCovers(MasterState &state, const QString &tableId, int clampedGuestCount) {
    const std::optional<RestaurantTable> table = TabLines::tableOf(state, tableId);
    if (!table) return false;
    state.upsertTable(table->copyWith(Changes{.guestCount = clampedGuestCount}));
    // Only an existing header is updated; a table without one gets the new count in its record
    // alone. The header is copied before the edit, as the iterator gives read-only access.
    const auto header = state.openTabHeaders().constFind(tableId);
    if (header != state.openTabHeaders().constEnd()) {
        QJsonObject updated = *header;
        updated.insert(QStringLiteral("guest_count"), clampedGuestCount);
        state.setTabHeader(tableId, std::move(updated));
    }
    return true;
}

bool mergeTables(MasterState &state, const QString &sourceId, const QString &targetId, const QDateTime &now) {
    if (sourceId == targetId) return false;
    const std::optional<RestaurantTable> source = TabLines::tableOf(state, sourceId);
    const std::optional<RestaurantTable> target = TabLines::tableOf(state, targetId);
    if (!source || !target) return false;

    // Both line lists are taken before the source tab is removed. The target's own lines stay
    // first and the source's follow.
    const QList<CartItem> sourceLines = TabLines::linesOf(state, sourceId);
    QList<CartItem> combined = TabLines::linesOf(state, targetId);
    combined.append(sourceLines);
    state.removeTabLines(sourceId);
    state.setReadableTabLines(targetId, combined);
    state.removeTabHeader(sourceId);
    state.removeReadyAlert(sourceId);

    // The sum of the lines wins when it is above zero. Otherwise the two recorded totals are
    // added, so tables at 12 and 8 without lines merge to 20.
    double amount = TabLines::total(combined);
    if (!(amount > 0)) amount = target->totalAmount() + source->totalAmount();
    // The target's status has priority, then the source's. Two free tables give occupied, so the
    // merged table never ends up free.
    TableStatus status = target->status();
    if (status == TableStatus::free) status = source->status();
    if (status == TableStatus::free) status = TableStatus::occupied;

    state.upsertTable(target->copyWith(Changes{
        .status = status,
        .waiterName = target->waiterName() ? target->waiterName() : source->waiterName(),
        .guestCount = target->guestCount() + source->guestCount(),
        .seatedAt = target->seatedAt() ? *target->seatedAt() : source->seatedAt().value_or(now),
        .totalAmount = amount,
    }));
    // Freed from the copy read at the start, after the target has taken over its guests, waiter
    // and amount.
    state.upsertTable(freed(*source));
    return true;
}

bool transferTable(MasterState &state, const QString &fromId, const QString &toId, const QDateTime &now) {
    if (fromId == toId) return false;
    const std::optional<RestaurantTable> source = TabLines::tableOf(state, fromId);
    const std::optional<RestaurantTable> target = TabLines::tableOf(state, toId);
    if (!source || !target) return false;

    const QList<CartItem> lines = TabLines::linesOf(state, fromId);
    state.removeTabLines(fromId);
    state.setReadableTabLines(toId, lines);

    const auto header = state.openTabHeaders().constFind(fromId);
    if (header != state.openTabHeaders().constEnd()) {
        // Copied out before removeTabHeader, because the iterator points into the headers that
        // call changes. The table id and name inside must follow the move, or the header would
        // still describe the old table.
        QJsonObject moved = *header;
        moved.insert(QStringLiteral("table_id"), toId);
        moved.insert(QStringLiteral("table_name"), target->numberOrName());
        state.removeTabHeader(fromId);
        state.setTabHeader(toId, std::move(moved));
    }
    if (state.readyAlertTableIds().contains(fromId)) {
        state.removeReadyAlert(fromId);
        state.addReadyAlert(toId);
    }

    // The order, waiter, guests and total come from the source, replacing the target's. A free
    // source still makes the target occupied, and `now` serves only when the source has no seating
    // time.
    state.upsertTable(target->copyWith(Changes{
        .status = source->status() == TableStatus::free ? TableStatus::occupied : source->status(),
        .activeOrderId = source->activeOrderId(),
        .activeOrderNumber = source->activeOrderNumber(),
        .waiterName = source->waiterName(),
        .guestCount = source->guestCount(),
        .seatedAt = source->seatedAt().value_or(now),
        .totalAmount = source->totalAmount(),
    }));
    state.upsertTable(freed(*source));
    return true;
}

} // namespace DemoTableOperations
