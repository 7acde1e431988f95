/*
 * Decides whether an operator may see and open a table, and whether they may see a kitchen ticket.
 * evaluate first works out who owns the open order and who the table is assigned to, then goes
 * through the rules in a fixed order where the first match returns. canViewKitchenOrder applies
 * the same exemptions, tries the name on the ticket and then falls back on evaluate for the
 * ticket's table. Both rely on matchesOperator for identity, and no state is kept between calls.
 */
#include "models/floor/TableAccessPolicy.h"

#include "models/floor/RestaurantTable.h"
#include "models/kitchen/KitchenOrder.h"

namespace {

// None and blank text both become empty, so callers need only one test.
QString trimmedOrEmpty(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

// The way back: an empty name becomes none, so the owner label is never an empty string.
std::optional<QString> nonEmpty(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool isPositive(std::optional<qint64> id) { return id && *id > 0; }

// Stands in for the name when the other waiter is known by id only.
const QString otherWaiter = QStringLiteral("Autre serveur");

// What a locked table looks like under a restricted mode.
struct LockShape {
    bool canView;
    bool showAmounts;
};

} // namespace

TableAccessDecision TableAccessPolicy::evaluate(const TableAccessConfig &config, bool hasAllTablesPermission,
                                                bool isElevated, std::optional<qint64> operatorUserId,
                                                const std::optional<QString> &operatorName,
                                                const QString &operatorRole, const RestaurantTable &table) {
    const QString waiterName = trimmedOrEmpty(table.waiterName());
    const QString assignedName = trimmedOrEmpty(table.assignedWaiterName());

    // A free table has no owner, even if waiter fields are still filled in.
    const bool hasOwner =
        table.status() != TableStatus::free && (isPositive(table.activeWaiterId()) || !waiterName.isEmpty());
    const bool ownedByMe =
        hasOwner && matchesOperator(operatorUserId, operatorName, waiterName, table.activeWaiterId());
    const bool ownedByOther = hasOwner && !ownedByMe;
    const bool assigned = table.hasAssignedWaiter();
    const bool assignedToMe =
        assigned &&
        matchesOperator(operatorUserId, operatorName, table.assignedWaiterName(), table.assignedWaiterId());
    const bool assignedToOther = assigned && !assignedToMe;

    // The label names whoever blocks the operator first, the order's waiter before the assigned
    // one. On the operator's own order at a table assigned to a colleague it shows the colleague,
    // though the table opens.
    std::optional<QString> ownerLabel;
    if (ownedByOther)
        ownerLabel = waiterName.isEmpty() ? otherWaiter : waiterName;
    else if (assignedToOther)
        ownerLabel = assignedName.isEmpty() ? otherWaiter : assignedName;
    else if (ownedByMe)
        ownerLabel = nonEmpty(waiterName);
    else
        ownerLabel = nonEmpty(assignedName);

    // These three are set before any return, so open and locked answers both carry them.
    TableAccessDecision d;
    d._assignedToMe = assignedToMe;
    d._ownedByMe = ownedByMe;
    d._ownerLabel = ownerLabel;

    // Both helpers set all the remaining fields, so the result does not depend on the locked
    // defaults of a new decision.
    const auto open = [&d] {
        d._canView = true;
        d._canOpen = true;
        d._canManagerOverride = false;
        d._showAmounts = true;
        d._isLocked = false;
        d._lockReason.reset();
        return d;
    };
    const auto locked = [&d, &config](LockShape shape, const QString &reason) {
        d._canView = shape.canView;
        d._canOpen = false;
        d._canManagerOverride = config.allowManagerOverrideLockedTable();
        d._showAmounts = shape.showAmounts;
        d._isLocked = true;
        d._lockReason = reason;
        return d;
    };

    const WaiterTableAccessMode mode = config.waiterTableAccessMode();
    // Any one of these exemptions opens the table, whoever owns it or is assigned to it.
    if (mode == WaiterTableAccessMode::allAccess || isElevated || isElevatedRole(operatorRole) ||
        hasAllTablesPermission) {
        return open();
    }

    // The usual locked shape of the mode: shown (amounts as configured) or,
    // under hideOthers, hidden with its amounts.
    const bool amountsUnlessHidden = !config.hideOtherWaitersAmounts();
    // For example, with hideOtherWaitersAmounts on, hideOthers gives {false, false} and the other
    // restricted modes give {true, false}.
    const LockShape usual = mode == WaiterTableAccessMode::hideOthers ? LockShape{false, false}
                                                                      : LockShape{true, amountsUnlessHidden};
    // ownerLabel is never none where it is used below: ownedByOther and
    // assignedToOther always set it.
    const QString owner = ownerLabel.value_or(otherWaiter);

    // The open order outranks the assignment: the operator's own order opens a table assigned to
    // someone else, and another waiter's order locks a table assigned to the operator.
    if (ownedByMe) return open();
    if (ownedByOther) {
        // This mode keeps the table visible but hides its amounts whatever the amounts setting
        // says.
        if (mode == WaiterTableAccessMode::ownOrdersOnly) {
            return locked({true, false}, QStringLiteral("Commande privée en cours par ") + owner);
        }
        return locked(usual, QStringLiteral("Table en service par ") + owner);
    }
    if (assignedToMe) return open();
    if (assignedToOther) return locked(usual, QStringLiteral("Table attribuée à ") + owner);
    // Reached only when the table has neither an owner nor an assigned waiter.
    if (config.allowOpenUnassignedTables()) return open();
    return locked(usual, QStringLiteral("Table non attribuée à votre section"));
}

bool TableAccessPolicy::canViewKitchenOrder(const TableAccessConfig &config, bool hasAllTablesPermission,
                                            bool isElevated, std::optional<qint64> operatorUserId,
                                            const std::optional<QString> &operatorName,
                                            const QString &operatorRole, const KitchenOrder &order,
                                            const std::optional<RestaurantTable> &table) {
    if (config.waiterTableAccessMode() == WaiterTableAccessMode::allAccess || isElevated) return true;
    if (isElevatedRole(operatorRole) || hasAllTablesPermission) return true;
    // By names only: the ticket carries no waiter id.
    if (matchesOperator(operatorUserId, operatorName, order.serverName())) return true;
    // Without a table there is nothing left to link the operator to the ticket, so it stays
    // hidden.
    if (!table) return false;
    const TableAccessDecision d = evaluate(config, hasAllTablesPermission, isElevated, operatorUserId,
                                           operatorName, operatorRole, *table);
    // A table open only because unassigned tables may be opened does not
    // show its tickets.
    if (!d.canOpen()) return false;
    // A table assigned to the operator but in service by another waiter was already refused above,
    // because evaluate locks it.
    return d.assignedToMe() || d.ownedByMe();
}

// Two positive ids settle the match alone: 3 against 5 fails even when the names are equal. If
// either id is missing or not positive, the names are compared, trimmed and without regard to
// case.
bool TableAccessPolicy::matchesOperator(std::optional<qint64> operatorUserId,
                                        const std::optional<QString> &operatorName,
                                        const std::optional<QString> &targetName,
                                        std::optional<qint64> targetId) {
    if (isPositive(targetId) && isPositive(operatorUserId)) return *targetId == *operatorUserId;
    const QString a = trimmedOrEmpty(operatorName).toLower();
    const QString b = trimmedOrEmpty(targetName).toLower();
    // Without this test two missing names would be equal, and an unnamed operator would match an
    // unnamed waiter.
    if (a.isEmpty() || b.isEmpty()) return false;
    return a == b;
}

bool TableAccessPolicy::isElevatedRole(const QString &role) {
    static const QStringList elevated = {
        QStringLiteral("admin"),      QStringLiteral("administrator"), QStringLiteral("administrateur"),
        QStringLiteral("manager"),    QStringLiteral("responsable"),   QStringLiteral("chef de salle"),
        QStringLiteral("supervisor"), QStringLiteral("superviseur"),
    };
    // The whole role must equal an entry, so " Manager " matches but "manager 2" does not. New
    // entries must be lower-case and trimmed to be found.
    return elevated.contains(role.trimmed().toLower());
}
