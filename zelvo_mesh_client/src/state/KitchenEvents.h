#pragma once

#include "state/MasterState.h"
#include "state/StateChange.h"

#include "utils/FieldValue.h"

#include <QJsonValue>

// The client's copy of the kitchen tickets, following the kitchen's progress,
// and the ready-at-the-pass alerts for the waiter. The appliers change the
// state and hand back the tickets to announce (first seen, just ready).
namespace masterstate {

// KITCHEN_ORDER_NEW: the ticket (the payload or its "order") by trimmed id;
// a ticket sent without its lines keeps the lines already known.
StateChange applyKitchenOrderNew(MasterState &state, const FieldValue &payload);
// KITCHEN_ORDER_BUMPED: a deletion, a whole ticket, one line, or a status for
// the whole ticket or one station's lines.
StateChange applyKitchenOrderBumped(MasterState &state, const FieldValue &payload);
// KITCHEN_ITEM_TOGGLED: one line's status, the ticket's derived from its lines.
StateChange applyKitchenItemToggled(MasterState &state, const FieldValue &payload);
// KITCHEN_ORDER_RECALLED: a ticket back to a status (preparing when none), silently.
StateChange applyKitchenOrderRecalled(MasterState &state, const FieldValue &payload);
// ORDER_CALLING_UPDATE: the whole list (silently), a whole ticket, or a bump.
StateChange applyOrderCallingUpdate(MasterState &state, const FieldValue &payload);
// WAITER_TABLE_READY_ALERT: the pass names a table (and a ticket) as ready.
StateChange applyWaiterTableReadyAlert(MasterState &state, const FieldValue &payload);

// A ticket's status from its lines (cancelled lines left out): all served,
// all ready or served, any started; else (or without lines) the fallback.
KitchenStatus deriveOrderStatusFromItems(const QList<KitchenOrderItem> &items, KitchenStatus fallback);

} // namespace masterstate
