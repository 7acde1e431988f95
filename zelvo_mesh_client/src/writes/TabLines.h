#pragma once

#include "models/floor/RestaurantTable.h"
#include "models/orders/CartItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class MasterState;

// Small reads and writes of a table and its tab that the writes share.
namespace TabLines {

// Sum, from 0.0 in list order, of each line's discounted unit price times
// its quantity; not rounded.
double total(const QList<CartItem> &lines);

// The table's lines, a copy (empty when it has none).
QList<CartItem> linesOf(const MasterState &state, const QString &tableId);

// The table with this exact id, or none.
std::optional<RestaurantTable> tableOf(const MasterState &state, const QString &tableId);

// The demo's tab header: table id and shown name, guests, waiter (and the
// version when given).
QJsonObject demoHeader(const RestaurantTable &table, qint64 guestCount, const QString &waiterName,
                       std::optional<qint64> version = std::nullopt);

// A freed or settled table's tab is gone: lines (also those kept aside),
// header and ready alert; the version stays.
void dropTab(MasterState &state, const QString &tableId);

// The stored version plus one (from 0 when there is none), stored.
qint64 bumpVersion(MasterState &state, const QString &tableId);

} // namespace TabLines
