/*
 * Helpers over the master state for reading a table and its lines, and for dropping a tab or
 * raising its version. The reads return copies, so changing one leaves the state as it was.
 */
#include "writes/TabLines.h"

#include "state/MasterState.h"

namespace TabLines {

double total(const QList<CartItem> &lines) {
    double sum = 0.0;
    for (const CartItem &line : lines) sum += line.unitPriceDiscountedTtc() * line.quantity();
    return sum;
}

QList<CartItem> linesOf(const MasterState &state, const QString &tableId) {
    return state.openTableItems().value(tableId);
}

std::optional<RestaurantTable> tableOf(const MasterState &state, const QString &tableId) {
    const qsizetype at = state.tableIndexOf(tableId);
    // A negative index means that no table has this id, so it must be caught before the list is
    // accessed.
    if (at < 0) return std::nullopt;
    return state.tables().at(at);
}

QJsonObject demoHeader(const RestaurantTable &table, qint64 guestCount, const QString &waiterName,
                       std::optional<qint64> version) {
    QJsonObject header{{QStringLiteral("table_id"), table.id()},
                       {QStringLiteral("table_name"), table.numberOrName()},
                       {QStringLiteral("guest_count"), guestCount},
                       {QStringLiteral("waiter_name"), waiterName}};
    if (version) header.insert(QStringLiteral("tab_version"), *version);
    return header;
}

void dropTab(MasterState &state, const QString &tableId) {
    state.removeTabLines(tableId);
    state.removeTabHeader(tableId);
    state.removeReadyAlert(tableId);
}

qint64 bumpVersion(MasterState &state, const QString &tableId) {
    // Because dropTab leaves the version in place, counting goes on across tabs: a table dropped
    // at version 4 gets 5 here, and one without a version gets 1.
    const qint64 next = state.openTableVersionFor(tableId).value_or(0) + 1;
    state.setTabVersion(tableId, next);
    return next;
}

} // namespace TabLines
