#pragma once

#include "state/MasterState.h"
#include "state/StateChange.h"

#include "utils/FieldValue.h"

#include <QJsonValue>

// Pushed changes of one table, one open tab, the catalogue and the brand,
// applied in place of a full snapshot. The object events take the payload as
// an object (the dispatcher drops any other); the others take it as it came.
namespace masterstate {

// TABLE_UPDATED: a partial snapshot when it carries floors or tables lists,
// else one table (the payload or its "table" object) upserted by id.
StateChange applyTableUpdated(MasterState &state, const FieldValue &payload);
// OPEN_TAB_UPDATED: one whole tab; a line that fails leaves the tab as it was.
StateChange applyOpenTabUpdated(MasterState &state, const FieldValue &payload);
// OPEN_TAB_DELETED: by table_id, else by the tab's own id.
StateChange applyOpenTabDeleted(MasterState &state, const FieldValue &payload);
// MODIFIERS_UPDATED: the whole list of modifier groups.
StateChange applyModifiersUpdated(MasterState &state, const FieldValue &payload);
// STOCK_UPDATED: stock, prices or label of the products named by id or ref,
// or a request for a fresh snapshot.
StateChange applyStockUpdated(MasterState &state, const FieldValue &payload);
// PRODUCT_86_UPDATED: marks or clears a product as out of stock for the day.
StateChange applyProduct86Updated(MasterState &state, const FieldValue &payload);
// VISUAL_IDENTITY_UPDATED: the whole brand, and its media manifest.
StateChange applyVisualIdentityUpdated(MasterState &state, const FieldValue &payload);

} // namespace masterstate
