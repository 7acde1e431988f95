/*
 * Stateless rules for the catalogue grid and the cart: which products show, how many units of each
 * are in the cart, which modifier groups apply, and how a line is priced, merged or edited. Cart
 * changes come back as new values, so the caller has to store the result. mergeOrAddItem() relies
 * on mergeTargetFor() to choose between growing a line and appending one.
 */
#include "WaiterCatalogueRules.h"

#include "models/orders/HospitalityRouting.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Prices closer than this count as equal: 12.504 against 12.50 is no promotion, 12.51 is.
constexpr double kMoneyEpsilon = 0.005;
constexpr double kQuantityEpsilon = 1e-6;

// A line's whole units; the tolerance keeps 2.0000001 (a sum of fractions) at
// 2, and a negative quantity (only ever from the master) counts nothing.
int wholeUnits(double quantity) { return std::max(0, int(std::ceil(quantity - kQuantityEpsilon))); }

} // namespace

namespace WaiterCatalogueRules {

QString allCategoriesValue() { return QStringLiteral("__ALL__"); }

QStringList availableCategories(const QStringList &categories, const QList<Product> &products) {
    // A given list wins unchanged; otherwise the names come from the products, in order of first
    // appearance.
    if (!categories.isEmpty()) return categories;
    QStringList out;
    QSet<QString> seen;
    for (const Product &product : products) {
        const QString name = product.category().trimmed();
        if (name.isEmpty() || seen.contains(name)) continue;
        seen.insert(name);
        out.append(name);
    }
    return out;
}

bool passesFilter(const Product &product, const QString &selectedCategory, const QString &searchQuery) {
    // The "all" value is compared exactly, before any lower-casing, which would turn it into
    // "__all__".
    if (selectedCategory != allCategoriesValue() &&
        product.category().trimmed().toLower() != selectedCategory.trimmed().toLower())
        return false;
    const QString key = searchQuery.trimmed().toLower();
    if (key.isEmpty()) return true;
    return product.label().toLower().contains(key) || product.category().toLower().contains(key) ||
           product.ref().toLower().contains(key);
}

QList<Product> filteredProducts(const QList<Product> &products, const QString &selectedCategory,
                                const QString &searchQuery) {
    QList<Product> out;
    for (const Product &product : products) {
        if (passesFilter(product, selectedCategory, searchQuery)) out.append(product);
    }
    return out;
}

int productQuantityInCart(const QList<CartItem> &items, qint64 productId) {
    int count = 0;
    for (const CartItem &item : items) {
        // Each line is rounded up on its own: two lines of 0.5 count as 2 units, not 1.
        if (item.product().id() == productId) count += wholeUnits(item.quantity());
    }
    return count;
}

QHash<qint64, int> quantitiesInCart(const QList<CartItem> &items) {
    QHash<qint64, int> counts;
    // A missing id starts at 0, so one pass gives the same totals as productQuantityInCart() for
    // each product in the cart.
    for (const CartItem &item : items) counts[item.product().id()] += wholeUnits(item.quantity());
    return counts;
}

QList<ModifierGroup> matchingModifierGroups(const QList<ModifierGroup> &groups, const Product &product) {
    QList<ModifierGroup> matching;
    for (const ModifierGroup &group : groups) {
        // A group with no modifiers is dropped even when it is required, since it would demand a
        // choice that nobody can make.
        if (!group.modifiers().isEmpty() && group.matchesProduct(product.category(), product.id()))
            matching.append(group);
    }
    return ModifierGroup::sortForProduct(matching, product.category(), product.id());
}

bool demandsChoice(const ModifierGroup &group) { return group.isRequired() || group.minSelections() >= 1; }

bool anyDemandsChoice(const QList<ModifierGroup> &groups) {
    return std::any_of(groups.cbegin(), groups.cend(), demandsChoice);
}

bool isPromotional(double price, double priceTtc) { return std::abs(price - priceTtc) > kMoneyEpsilon; }

// Only a lower price counts: with a list price of 10, an effective 8 is both promotional and happy
// hour, 12 is promotional only.
bool isHappyHour(double price, double priceTtc) { return price < priceTtc - kMoneyEpsilon; }

CartItem newLineFor(const Product &product, double effectivePrice) {
    CartItem::Args args{.course = HospitalityRouting::inferCourseForProduct(product)};
    const bool promotional = isPromotional(effectivePrice, product.priceTtc());
    // The custom price is set only when it really differs from the product's own.
    if (promotional) args.customUnitPriceTtc = effectivePrice;
    // The line keeps a negative unit price as given, which would credit the
    // bill; a dish at zero or below is free instead.
    const double unit = promotional ? effectivePrice : product.priceTtc();
    if (unit < 0) args.customUnitPriceTtc = 0.0;
    return CartItem(product, 1, std::move(args));
}

qsizetype mergeTargetFor(const QList<CartItem> &items, const CartItem &line) {
    const QString signature = line.hospitalitySignature();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CartItem &existing = items.at(i);
        // A line already sent to the kitchen, even in part, is never grown; the new units get a
        // line of their own.
        if (existing.sentToKitchenQty() <= kQuantityEpsilon && existing.hospitalitySignature() == signature)
            return i;
    }
    return -1;
}

QList<CartItem> mergeOrAddItem(QList<CartItem> items, const CartItem &line) {
    const qsizetype at = mergeTargetFor(items, line);
    if (at < 0) {
        items.append(line);
        return items;
    }
    CartItem merged = items.at(at).copyWith({.quantity = items.at(at).quantity() + line.quantity()});
    items[at] = std::move(merged);
    return items;
}

CartItem applyEditedLine(const CartItem &opened, const CartItem &current, const CartItem &edited) {
    // The edit is applied as a difference, so a change made while the editor was open survives:
    // opened at 2, now 3, edited to 4 gives 5. The result never drops below what was sent: 3
    // edited to 1 with 2 sent gives 2.
    const double quantity =
        std::max(current.sentToKitchenQty(), current.quantity() + edited.quantity() - opened.quantity());
    CartItem::Changes changes{
        .clearNote = !edited.note().has_value(),
        .course = edited.course(),
        .customUnitPriceTtc = edited.unitPriceTtc(),
        .isHeld = edited.isHeld(),
        .note = edited.note(),
        .quantity = quantity,
        .selectedModifiers = edited.selectedModifiers(),
    };
    return current.copyWith(changes);
}

int gridColumnsFor(int width) {
    if (width >= 780) return 4;
    if (width >= 520) return 3;
    return 2;
}

double gridCellHeightFor(double textScale) {
    // NaN would pass through the clamp, so any non-finite scale, infinity included, falls back to
    // 1.0.
    const double s = std::isfinite(textScale) ? std::clamp(textScale, 1.0, 1.4) : 1.0;
    // Runs from 184 at scale 1.0 to 201.6 at 1.4; a scale of 1.2 gives 192.8.
    return 184 + 44 * (s - 1);
}

} // namespace WaiterCatalogueRules
