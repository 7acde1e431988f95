#pragma once

#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/ComboSlot.h"
#include "models/catalogue/Product.h"
#include "models/orders/CartItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Set menus on the order screen: what each slot offers, the choices of the
// combo picker, and the one note line a composed set menu becomes. Plain
// functions and values: no widget, no client.
namespace WaiterComboRules {

// The products a slot offers, in the catalogue's order, none of them 86: those
// whose id the slot lists; else those of its category (trimmed, lower-cased
// on both sides); else every product.
QList<Product> productsForComboSlot(const QList<Product> &products, const ComboSlot &slot);

// The set menu's made-up product id, the same on every terminal and after
// every restart: FNV-1a over the id's UTF-16 code units (the low byte, then
// the high byte when the unit is above 255), taken to -(20000 + h mod 800000),
// so between -819999 and -20000.
qint64 deterministicComboProductId(const QString &comboId);

// The product of a set-menu line: the made-up id, "FORMULE-" and the upper-
// cased id as ref, the menu's name, price, VAT, category and picture; HT =
// TTC / (1 + VAT / 100) (TTC when the VAT is 0 or below); a service with a
// stock of 999.
Product comboProduct(const ComboMenu &combo);

// "names [COMBO_IDS:ids]" for the chosen products (names joined by " + ",
// ids by ","); none without a choice.
std::optional<QString> comboNote(const QList<Product> &chosen);

// One unit of the set menu at its price, in the main course, with its note.
CartItem comboLine(const ComboMenu &combo, const QList<Product> &chosen);

} // namespace WaiterComboRules

// The choices of one opening of the combo picker: the products each slot
// offers, and the product chosen per slot (by slot index). A slot that offers
// exactly one product starts with it chosen.
class WaiterComboSelection {
public:
    WaiterComboSelection(ComboMenu combo, QList<QList<Product>> offered);

    const ComboMenu &combo() const { return _combo; }
    const QList<QList<Product>> &offered() const { return _offered; }
    // The product chosen for the slot, if any.
    std::optional<Product> pickFor(int slot) const;
    bool isPicked(int slot, qint64 productId) const;
    // Slot index -> index of the chosen product in that slot's offer.
    const QHash<int, int> &pickedIndexes() const { return _picks; }
    // Chooses the product at `index` of the slot's offer (the chosen one
    // stays chosen when tapped again); false when nothing changed.
    bool pick(int slot, int index);
    // Every required slot has a choice (optional slots may stay empty).
    bool canConfirm() const;
    // The chosen products, slot by slot, slots without a choice skipped.
    QList<Product> chosen() const;

private:
    ComboMenu _combo;
    QList<QList<Product>> _offered;
    QHash<int, int> _picks; // slot -> index in its offer
};
