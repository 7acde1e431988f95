#pragma once

#include "models/floor/TableAccessDecision.h"
#include "models/settings/TableAccessConfig.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class KitchenOrder;
class RestaurantTable;

// Applies the master's table-access setting to one table or kitchen ticket
// and the logged-in waiter (the operator). Holds no state.
class TableAccessPolicy {
public:
    TableAccessPolicy() = delete;

    // Never fails. Everything is open in allAccess mode, for an elevated
    // operator (isElevated or an elevated role label) and for the holder of
    // the all-tables permission; otherwise the table's owner and assignment
    // decide, as the mode says.
    static TableAccessDecision evaluate(const TableAccessConfig &config, bool hasAllTablesPermission,
                                        bool isElevated, std::optional<qint64> operatorUserId,
                                        const std::optional<QString> &operatorName,
                                        const QString &operatorRole, const RestaurantTable &table);

    // Whether the operator may see a kitchen ticket: always in allAccess mode
    // or when elevated; when the ticket names the operator as its server; else
    // only when its table (none when not found) may be opened and is assigned
    // to or served by the operator.
    static bool canViewKitchenOrder(const TableAccessConfig &config, bool hasAllTablesPermission,
                                    bool isElevated, std::optional<qint64> operatorUserId,
                                    const std::optional<QString> &operatorName, const QString &operatorRole,
                                    const KitchenOrder &order, const std::optional<RestaurantTable> &table);

    // By id when both ids are above 0 (the names are then ignored, even when
    // the ids differ); otherwise by names, trimmed and case-folded, both
    // non-empty.
    static bool matchesOperator(std::optional<qint64> operatorUserId,
                                const std::optional<QString> &operatorName,
                                const std::optional<QString> &targetName,
                                std::optional<qint64> targetId = std::nullopt);

    // A supervisor or manager role label (trimmed, case-folded, whole text).
    static bool isElevatedRole(const QString &role);
};
