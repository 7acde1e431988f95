#pragma once

#include "models/floor/TableEnums.h"

#include <QDateTime>
#include <QString>

class MasterState;

// The billiard actions of demo mode: the client runs the leisure tables'
// sessions itself and, at stop, bills the session onto the table's tab.
namespace DemoBilliardActions {

// The product id of the billiard line of a session's table kind.
qint64 billiardProductId(TableKind kind);

// `action` already trimmed and lower-cased, `operatorName` already resolved.
// Gives whether the action was taken; a refusal changes nothing.
bool billiardAction(MasterState &state, const QString &action, const QString &operatorName,
                    const QString &tableId, const QDateTime &now);

} // namespace DemoBilliardActions
