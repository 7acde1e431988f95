#pragma once

#include "models/orders/CartItem.h"

#include <QList>

// The totals and counts of a note that the order screen shows and its flows
// read; computed afresh from the lines on every call.
namespace WaiterNoteTotals {

// Discounted unit price x quantity over every line (an offered line counts 0); not rounded.
double itemsTotalTtc(const QList<CartItem> &lines);
// Each quantity rounded up.
int totalArticleCount(const QList<CartItem> &lines);
bool hasHeldItems(const QList<CartItem> &lines);
// Unsent units rounded up per line, held lines left out.
int unsentImmediateCount(const QList<CartItem> &lines);
// The same, held lines included.
int unsentAllCount(const QList<CartItem> &lines);

// A quantity as the screen counts units: rounded up, and a quantity that only
// the master could make negative counts nothing.
int wholeUnits(double quantity);

} // namespace WaiterNoteTotals
