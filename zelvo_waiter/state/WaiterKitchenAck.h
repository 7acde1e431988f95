#pragma once

#include "models/catalogue/Product.h"
#include "models/orders/CartItem.h"
#include "models/orders/CourseType.h"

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

// The lines, same length and order, with each line the fire covered marked
// fully sent (and its hold cleared when held lines were claimed).
//
// A line stays as it is when it belongs to another course than `onlyCourse`,
// is held while `includeHeld` is false, is named in `skipped`, has a product
// of no station, or is absent from `dispatched`. `dispatched` none means the
// master did not say which lines it sent: every line passing the other rules
// is marked; an empty list marks none.
//
// `onlyIdentifiers`, when given, restricts the marking to the lines named in
// it (by identifier, trimmed id or signature): the lines of the note when the
// send began, so that a line added while the fire ran is never taken as sent.
QList<CartItem> applyDispatchedAck(const QList<CartItem> &lines, bool includeHeld,
                                   std::optional<CourseType> onlyCourse,
                                   const std::optional<QStringList> &dispatched, const QStringList &skipped,
                                   const std::optional<QSet<QString>> &onlyIdentifiers = std::nullopt);

} // namespace WaiterKitchenAck
