/*
 * Derives the home screen's floors, tables, counters and totals from the lists passed in, keeping
 * no state between calls. The floors returned by activeFloors are meant to be passed on to
 * visibleTables, which uses them to decide whether the selected floor still narrows the list.
 * Status filtering is a separate test on one table, so it can be combined with the floor choice.
 */
#include "WaiterHomeRules.h"

#include "models/floor/TableAccessPolicy.h"
#include "utils/EnumText.h"

#include <cmath>

namespace WaiterStatusFilters {

QString label(WaiterStatusFilter filter) {
    switch (filter) {
    case WaiterStatusFilter::all:
        return QStringLiteral("Toutes");
    case WaiterStatusFilter::free:
        return QStringLiteral("Libres");
    case WaiterStatusFilter::occupied:
        return QStringLiteral("Occupées");
    case WaiterStatusFilter::ready:
        return QStringLiteral("Prêt");
    }
    // Reached only by a value outside the enum, which reads as the "all" filter; passesStatus
    // treats it the same way.
    return QStringLiteral("Toutes");
}

QString name(WaiterStatusFilter filter) { return enumtext::name(filter); }

} // namespace WaiterStatusFilters

namespace WaiterHomeRules {

QString allFloorsId() { return QStringLiteral("__ALL_FLOORS__"); }

QList<Floor> activeFloors(const QList<Floor> &floors, const QList<EvaluatedTable> &tables,
                          WaiterTableAccessMode mode, bool elevatedAccess) {
    QList<Floor> active;
    for (const Floor &floor : floors) {
        if (floor.isActive()) active << floor;
    }
    // Outside hideOthers, or with elevated access, the tables play no part in which floors are
    // offered.
    if (mode != WaiterTableAccessMode::hideOthers || elevatedAccess) return active;
    QSet<QString> seen;
    for (const EvaluatedTable &t : tables) {
        if (t.access.canView()) seen.insert(t.table.floorId());
    }
    QList<Floor> offered;
    for (const Floor &floor : active) {
        if (seen.contains(floor.id())) offered << floor;
    }
    return offered.isEmpty() ? active : offered;
}

bool isFloorRestricted(const QString &selectedFloorId, const QList<Floor> &activeFloors) {
    if (selectedFloorId == allFloorsId()) return false;
    for (const Floor &floor : activeFloors) {
        if (floor.id() == selectedFloorId) return true;
    }
    // A selected floor that is no longer offered does not restrict, so visibleTables then shows
    // the tables of every floor instead of an empty screen.
    return false;
}

QList<EvaluatedTable> visibleTables(const QList<EvaluatedTable> &tables, const QString &selectedFloorId,
                                    const QList<Floor> &activeFloors) {
    const bool restricted = isFloorRestricted(selectedFloorId, activeFloors);
    QList<EvaluatedTable> visible;
    visible.reserve(tables.size());
    for (const EvaluatedTable &t : tables) {
        if (!t.access.canView()) continue;
        if (restricted && t.table.floorId() != selectedFloorId) continue;
        visible << t;
    }
    return visible;
}

bool passesStatus(const RestaurantTable &table, WaiterStatusFilter filter, const QSet<QString> &readyIds) {
    switch (filter) {
    case WaiterStatusFilter::all:
        return true;
    case WaiterStatusFilter::free:
        return table.status() == TableStatus::free;
    case WaiterStatusFilter::occupied:
        // Any status but free counts as occupied, so these two filters split the tables between
        // them. Ready looks only at the ids given and may overlap either one.
        return table.status() != TableStatus::free;
    case WaiterStatusFilter::ready:
        return readyIds.contains(table.id());
    }
    return true;
}

int unsentCount(const QList<CartItem> &lines) {
    // Rounding happens per line, before the sum: two lines with 0.5 and 1.5 unsent count 1 + 2 =
    // 3, not 2.
    int count = 0;
    for (const CartItem &line : lines) {
        // A tolerance keeps 2.0000001 (a sum of fractions) at 2.
        count += int(std::ceil(line.unsentKitchenQty() - 1e-6));
    }
    return count;
}

std::optional<double> localItemsTotal(const std::optional<QList<CartItem>> &lines) {
    // None lets a caller tell "no lines" from lines that add up to 0.
    if (!lines || lines->isEmpty()) return std::nullopt;
    double total = 0;
    for (const CartItem &line : *lines) total += line.unitPriceDiscountedTtc() * line.quantity();
    return total;
}

QHash<QString, BilliardSession> runningSessionsByTable(const QList<BilliardSession> &sessions) {
    QHash<QString, BilliardSession> byTable;
    for (const BilliardSession &s : sessions) {
        // Sessions in another status are passed over; one that comes later in the list does not
        // remove a running session already kept for its table.
        if (s.status() == BilliardSessionStatus::active || s.status() == BilliardSessionStatus::paused)
            byTable.insert(s.tableId(), s);
    }
    return byTable;
}

int myTablesCount(const QList<RestaurantTable> &tables, std::optional<qint64> waiterId,
                  const QString &waiterName) {
    int count = 0;
    for (const RestaurantTable &t : tables) {
        // Free tables are dropped before the operator is compared, so a waiter name still present
        // on a free table does not count.
        if (t.status() == TableStatus::free) continue;
        if (TableAccessPolicy::matchesOperator(waiterId, waiterName, t.waiterName(), t.activeWaiterId()))
            ++count;
    }
    return count;
}

} // namespace WaiterHomeRules
