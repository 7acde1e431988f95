#pragma once

#include "state/MasterState.h"
#include "state/OpenTab.h"

#include "utils/FieldValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace masterstate {

// Reads the lines of an open tab (or of an answer to a write) against the
// catalogue of the state. A line whose product is unknown keeps its own label
// and price; a line whose reader fails is skipped, and handed back unchanged
// in `unreadable` when given. A vat_rate or is_service of the wrong kind on a
// line of an unknown product fails the whole list.
QList<CartItem> readCartLines(const FieldList &lines, const MasterState &state,
                              QList<QJsonObject> *unreadable = nullptr);
QList<CartItem> readCartLines(const QJsonArray &lines, const MasterState &state,
                              QList<QJsonObject> *unreadable = nullptr);

// One open tab; none when it names no table (neither table_id nor id).
std::optional<OpenTab> readOpenTab(const FieldMap &tab, const MasterState &state);
std::optional<OpenTab> readOpenTab(const QJsonObject &tab, const MasterState &state);

} // namespace masterstate
