#pragma once

#include "models/catalogue/Product.h"
#include "models/orders/CartItem.h"
#include "models/orders/CourseType.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the order screen makes of the master's answer to a kitchen fire: which
// lines of its note the kitchen now holds. Plain functions of the lines and
// the id lists the client kept from that answer.
namespace WaiterKitchenAck {

// How the master names a line in its answers: the trimmed line id when there
// is one, else the line's hospitality signature.
QString lineIdentifierFor(const CartItem &line);

// A product whose station is "none" (any case, blanks around it) is prepared
// by no station; a product without a station is not one of them.
bool isNoneStationProduct(const Product &product);

// How much of each line a fire took to the kitchen, by the line's identifier:
// the master's own sent quantity where its answer gave the lines
// (`answered`), else the quantity the line had on the master when the fire
// left (`heldWhenFired`). Only lines the master held then can have gone.
using FiredQuantities = QHash<QString, double>;
FiredQuantities firedQuantities(const QList<CartItem> &heldWhenFired,
                                const std::optional<QList<CartItem>> &answered);

// The lines, same length and order, with each line the fire covered marked
// sent for what went out in that fire (and its hold cleared when held lines
// were claimed); a unit added while the fire was out stays to send.
//
// A line stays as it is when it belongs to another course than `onlyCourse`,
// is held while `includeHeld` is false, is named in `skipped`, has a product
// of no station, is absent from `dispatched`, or is not in `fired` (by
// identifier, trimmed id or signature). `dispatched` none means the master
// did not say which lines it sent: every line passing the other rules is
// marked; an empty list marks none.
QList<CartItem> applyDispatchedAck(const QList<CartItem> &lines, bool includeHeld,
                                   std::optional<CourseType> onlyCourse,
                                   const std::optional<QStringList> &dispatched, const QStringList &skipped,
                                   const FiredQuantities &fired);

} // namespace WaiterKitchenAck
