#pragma once

#include "models/orders/CartItem.h"

#include <QList>

// How the order screen's own copy of a table's lines (the note) takes in what
// the master reports while the waiter still holds edits of their own.
//
// Every rule here compares three lists: the note as the waiter has it now,
// the master's lines, and the note as last written to the master or loaded
// from it. The last one is what tells units the waiter added on this screen
// from units someone else already wrote: without it, units sent to the
// kitchen from another terminal would be counted twice.
namespace WaiterNoteMerge {

// Brings into `local` the lines and quantities the master reports as sent to
// the kitchen. A remote line with nothing sent is ignored (the next write
// replaces it); one with no local counterpart is appended. For a matched line:
// sent = the master's sent quantity; quantity = the larger of that and
// (master's quantity + local quantity - quantity as last written); the local
// line keeps its id (else takes the master's), price, options, note, course,
// hold, comp and seat. Matching is by trimmed line id; a signature match is
// tried only among local lines without an id; each local line matches once.
QList<CartItem> mergeRemoteSent(const QList<CartItem> &local, const QList<CartItem> &remote,
                                const QList<CartItem> &lastWritten);

// After a write the master took while the waiter kept editing: local lines
// written without an id take the id the master gave to the same dish, so the
// next merge and the next write name them as the master does.
QList<CartItem> adoptMasterIds(const QList<CartItem> &local, const QList<CartItem> &master);

} // namespace WaiterNoteMerge
