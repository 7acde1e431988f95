#pragma once

#include "models/floor/BilliardSession.h"
#include "models/floor/Floor.h"
#include "models/floor/RestaurantTable.h"
#include "models/floor/TableAccessDecision.h"
#include "models/orders/CartItem.h"
#include "models/settings/TableAccessConfig.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace WaiterStatusFilters {
Q_NAMESPACE
// The home screen's status filter chips, in their order.
enum class WaiterStatusFilter { all, free, occupied, ready };
Q_ENUM_NS(WaiterStatusFilter)
inline constexpr WaiterStatusFilter all[] = {WaiterStatusFilter::all, WaiterStatusFilter::free,
                                             WaiterStatusFilter::occupied, WaiterStatusFilter::ready};
// "Toutes", "Libres", "Occupées", "Prêt".
QString label(WaiterStatusFilter filter);
// The member name, as in the chip's key.
QString name(WaiterStatusFilter filter);
} // namespace WaiterStatusFilters
using WaiterStatusFilters::WaiterStatusFilter;

// What the home screen shows of the master's state, as plain functions of the
// client's getters and the access decisions (no widget, no client).
namespace WaiterHomeRules {

// The selected-floor value that means every floor.
QString allFloorsId();

struct EvaluatedTable {
    RestaurantTable table;
    TableAccessDecision access;
};

// The active floors in the client's order; in the hideOthers mode without
// elevated access, only those holding a table the waiter may see (all active
// floors when that leaves none).
QList<Floor> activeFloors(const QList<Floor> &floors, const QList<EvaluatedTable> &tables,
                          WaiterTableAccessMode mode, bool elevatedAccess);
// A floor is selected and still offered.
bool isFloorRestricted(const QString &selectedFloorId, const QList<Floor> &activeFloors);
// The tables the waiter may see on the selected floor, in the client's order.
QList<EvaluatedTable> visibleTables(const QList<EvaluatedTable> &tables, const QString &selectedFloorId,
                                    const QList<Floor> &activeFloors);
bool passesStatus(const RestaurantTable &table, WaiterStatusFilter filter, const QSet<QString> &readyIds);

// Each line's unsent quantity taken up to the next whole number, summed.
int unsentCount(const QList<CartItem> &lines);
// Discounted unit price x quantity over the lines; none without lines.
std::optional<double> localItemsTotal(const std::optional<QList<CartItem>> &lines);
// Table id -> its active or paused session; the later one wins.
QHash<QString, BilliardSession> runningSessionsByTable(const QList<BilliardSession> &sessions);
// Tables not free whose open order is the waiter's (by id, else by name),
// whatever the filters and the access decision.
int myTablesCount(const QList<RestaurantTable> &tables, std::optional<qint64> waiterId,
                  const QString &waiterName);

} // namespace WaiterHomeRules
