/*
 * Adds up money and units over a list of lines, with each unit count going through wholeUnits line
 * by line, so two lines of half a unit count as 2 articles, not 1.
 */
#include "WaiterNoteTotals.h"

#include <cmath>

namespace WaiterNoteTotals {

int wholeUnits(double quantity) {
    // The negated comparison also catches NaN, which would otherwise reach the conversion to int,
    // where its result is undefined.
    if (!(quantity > 1e-6)) return 0;
    // 2.0000001 from a sum of halves is still two units.
    return int(std::ceil(quantity - 1e-6));
}

double itemsTotalTtc(const QList<CartItem> &lines) {
    double total = 0;
    for (const CartItem &line : lines) total += line.unitPriceDiscountedTtc() * line.quantity();
    return total;
}

int totalArticleCount(const QList<CartItem> &lines) {
    int count = 0;
    for (const CartItem &line : lines) count += wholeUnits(line.quantity());
    return count;
}

bool hasHeldItems(const QList<CartItem> &lines) {
    for (const CartItem &line : lines) {
        if (line.isHeld()) return true;
    }
    return false;
}

int unsentImmediateCount(const QList<CartItem> &lines) {
    int count = 0;
    for (const CartItem &line : lines) {
        if (!line.isHeld()) count += wholeUnits(line.unsentKitchenQty());
    }
    return count;
}

int unsentAllCount(const QList<CartItem> &lines) {
    int count = 0;
    for (const CartItem &line : lines) count += wholeUnits(line.unsentKitchenQty());
    return count;
}

} // namespace WaiterNoteTotals
