#pragma once

#include "models/orders/CartItem.h"
#include "rules/WaiterNote.h"

#include <QList>

// How the order screen's note takes in the master's lines of its table.
//
// Lines of the master are put on the note's lines by the master's line id,
// then, for the master's lines left, by signature among the note's lines that
// have no id yet (lines this screen wrote before the master named them); each
// line is matched once. A master line matched by neither is a new line.
namespace WaiterNoteMerge {

// The note holds no edit: it becomes the master's lines, in the master's
// order, each keeping the identity of the note's line it matched.
WaiterNote mirror(const WaiterNote &local, const QList<CartItem> &remote, WaiterNote::Keys &keys);

struct Merged {
    // The waiter's note with the master's lines taken in.
    WaiterNote note;
    // The master's lines with their identities: the base of the next merge.
    WaiterNote base;
};

// The three-way merge while edits wait: `base` is the note as last written or
// loaded (W), `local` the note now (L), `remote` the master's lines (R).
//
// - A line on the master in neither W nor L (added elsewhere) is kept.
// - A line of W that the waiter removed here goes, unless the kitchen has it:
//   it stays with what the kitchen holds and what others added meanwhile.
// - A line of W that the master no longer has (removed elsewhere) goes when it
//   is unchanged here; changed here, its units not in the kitchen stay as a
//   new line of the waiter's (sent units leave only through a void).
// - A line in L and R: sent = R's sent; quantity = max(R's sent, R + L - W)
//   (W counting 0 for a line new here). Unchanged here, it takes the master's
//   values; changed here, it keeps the waiter's (price, options, note, course,
//   hold, comp, seat) and its id, else takes the master's.
//
// Lines of the note keep their place; lines only on the master follow them in
// the master's order.
Merged merge(const WaiterNote &base, const WaiterNote &local, const QList<CartItem> &remote,
             WaiterNote::Keys &keys);

// Whether the waiter changed a line since `before`: anything but the values
// the master owns (its id and the quantity sent to the kitchen).
bool changedHere(const CartItem &before, const CartItem &now);

} // namespace WaiterNoteMerge
