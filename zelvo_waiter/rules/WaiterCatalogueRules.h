#pragma once

#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/Product.h"
#include "models/orders/CartItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the menu catalogue shows and how a tap becomes a line of the note, as
// plain functions of the client's catalogue and the note (no widget, no
// client).
namespace WaiterCatalogueRules {

// The selected-category value of the "Tous" pill.
QString allCategoriesValue();

// The master's categories in its order; without any, the distinct trimmed
// product categories in product order (blanks skipped).
QStringList availableCategories(const QStringList &categories, const QList<Product> &products);

// Whether a product passes the category pill and the search text. The key and
// the selected category are trimmed and lower-cased; the product's fields are
// only lower-cased (no accent folding), except its category, which is also
// trimmed when compared with the pill.
bool passesFilter(const Product &product, const QString &selectedCategory, const QString &searchQuery);
// The products that pass, in their order.
QList<Product> filteredProducts(const QList<Product> &products, const QString &selectedCategory,
                                const QString &searchQuery);

// The units of that product on the note, each line's quantity taken up to the
// next whole number: sent, held and offered lines alike.
int productQuantityInCart(const QList<CartItem> &items, qint64 productId);
// The same count for every product on the note (product id -> units).
QHash<qint64, int> quantitiesInCart(const QList<CartItem> &items);

// The groups with at least one option that apply to the product, the groups
// naming it first, then those of its category, then the global ones.
QList<ModifierGroup> matchingModifierGroups(const QList<ModifierGroup> &groups, const Product &product);
// Required, or at least one option to pick.
bool demandsChoice(const ModifierGroup &group);
bool anyDemandsChoice(const QList<ModifierGroup> &groups);

// The effective price differs from the list price by more than half a cent.
bool isPromotional(double price, double priceTtc);
// The effective price is more than half a cent below the list price.
bool isHappyHour(double price, double priceTtc);

// One unit of the product at its effective price, in its inferred course. The
// list price applies unless the effective one is promotional; a price of zero
// or below is taken as 0 (a free dish, never a credit on the bill).
CartItem newLineFor(const Product &product, double effectivePrice);

// Adds the units of `line` to the first unsent line with the same signature
// (which keeps its unit price, note, options and line id), else appends it.
QList<CartItem> mergeOrAddItem(QList<CartItem> items, const CartItem &line);
// The position of the line that `line` merges into, or -1 (it is appended).
qsizetype mergeTargetFor(const QList<CartItem> &items, const CartItem &line);

// What the modifier sheet's result makes of the line now on the note: the
// sheet was opened on `opened` and ended with `edited`; `current` is the same
// line as the note holds it now (it may have gained the master's id, units or
// sent units meanwhile). The edit's options, price, course, hold and note
// apply; the quantity moves by what the waiter changed in the sheet, never
// below what the kitchen has; the id and the sent quantity stay the note's.
CartItem applyEditedLine(const CartItem &opened, const CartItem &current, const CartItem &edited);

// Dish grid geometry: 4 columns from a width of 780, 3 from 520, else 2;
// cells 184 high at a text scale of 1, 44 more per unit, scale within 1 .. 1.4.
int gridColumnsFor(int width);
double gridCellHeightFor(double textScale);
inline constexpr int gridSpacing = 10;

} // namespace WaiterCatalogueRules
