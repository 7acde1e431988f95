/*
 * Turns a set menu into a single line of the note and holds the picks made while it is composed.
 * The per-slot product lists go into the selection, which stores each pick as an index into its
 * slot's list and never changes those lists. The flat list from chosen() has the form comboLine
 * takes: the line is priced by the menu, and what was picked survives only as text in its note.
 */
#include "WaiterComboRules.h"

#include <QSet>
#include <QStringList>

#include <cstdint>

namespace WaiterComboRules {

QList<Product> productsForComboSlot(const QList<Product> &products, const ComboSlot &slot) {
    const QList<qint64> &ids = slot.allowedProductIds();
    const QSet<qint64> allowed(ids.cbegin(), ids.cend());
    // A missing or blank category gives an empty key, which leaves the slot open to every product
    // that is not 86.
    const QString key = slot.allowedCategory().value_or(QString()).trimmed().toLower();
    QList<Product> offered;
    for (const Product &product : products) {
        if (product.is86()) continue;
        // The id list wins outright: a slot listing 4 and 7 offers product 7 even when its
        // category differs from the slot's.
        if (!allowed.isEmpty()) {
            if (!allowed.contains(product.id())) continue;
        } else if (!key.isEmpty() && product.category().trimmed().toLower() != key) {
            continue;
        }
        offered.append(product);
    }
    return offered;
}

qint64 deterministicComboProductId(const QString &comboId) {
    // Unsigned 32-bit arithmetic wraps by definition; a signed int would not.
    constexpr std::uint32_t kPrime = 16777619u;
    std::uint32_t h = 2166136261u;
    for (const QChar unit : comboId) {
        const std::uint32_t u = unit.unicode();
        h = (h ^ (u & 0xFFu)) * kPrime;
        if (u > 0xFFu) h = (h ^ (u >> 8)) * kPrime;
    }
    // The remainder is widened to a signed type before the minus sign, as an unsigned value could
    // not go below zero. The id "a" hashes to 3826002220, leaves 402220 and becomes -420220. Two
    // ids may share a number.
    return -(20000 + qint64(h % 800000u));
}

Product comboProduct(const ComboMenu &combo) {
    // At a VAT of 10, a price of 11 gives an HT of 10.
    const double vat = combo.vatRate();
    return Product(Product::Fields{
        .id = deterministicComboProductId(combo.id()),
        .ref = QStringLiteral("FORMULE-") + combo.id().toUpper(),
        .label = combo.name(),
        .priceTtc = combo.priceTtc(),
        .priceHt = vat > 0 ? combo.priceTtc() / (1 + vat / 100) : combo.priceTtc(),
        .vatRate = vat,
        .costPriceHt = 0,
        .stockReel = 999,
        .isService = 1,
        .category = combo.category(),
        .imagePath = combo.imagePath(),
        .is86 = false,
    });
}

// Names and ids are filled in the same pass, so the nth id belongs to the nth name: "Soupe + Steak
// [COMBO_IDS:12,30]".
std::optional<QString> comboNote(const QList<Product> &chosen) {
    QStringList names;
    QStringList ids;
    for (const Product &product : chosen) {
        names << product.label();
        ids << QString::number(product.id());
    }
    const QString idList = QStringLiteral("[COMBO_IDS:") + ids.join(QLatin1Char(',')) + QLatin1Char(']');
    const QString joined = names.join(QStringLiteral(" + "));
    if (!joined.isEmpty()) return joined + QLatin1Char(' ') + idList;
    // Reached with ids only when the single chosen product has an empty label; its id is still
    // recorded.
    if (!ids.isEmpty()) return idList;
    return std::nullopt;
}

CartItem comboLine(const ComboMenu &combo, const QList<Product> &chosen) {
    CartItem::Args args;
    args.customUnitPriceTtc = combo.priceTtc();
    args.note = comboNote(chosen);
    args.course = CourseType::main;
    return CartItem(comboProduct(combo), 1, std::move(args));
}

} // namespace WaiterComboRules

WaiterComboSelection::WaiterComboSelection(ComboMenu combo, QList<QList<Product>> offered)
    : _combo(std::move(combo))
    , _offered(std::move(offered)) {
    for (int slot = 0; slot < _offered.size(); ++slot) {
        // A slot offering nothing gets no pick, so if it is required the menu cannot be confirmed.
        if (_offered.at(slot).size() == 1) _picks.insert(slot, 0);
    }
}

std::optional<Product> WaiterComboSelection::pickFor(int slot) const {
    const auto found = _picks.constFind(slot);
    if (found == _picks.cend()) return std::nullopt;
    // The index needs no check here: the constructor and pick() store only indexes that exist in
    // the offer.
    return _offered.at(slot).at(*found);
}

bool WaiterComboSelection::isPicked(int slot, qint64 productId) const {
    const std::optional<Product> picked = pickFor(slot);
    return picked && picked->id() == productId;
}

bool WaiterComboSelection::pick(int slot, int index) {
    if (slot < 0 || slot >= _offered.size() || index < 0 || index >= _offered.at(slot).size()) return false;
    if (_picks.value(slot, -1) == index) return false;
    _picks.insert(slot, index);
    return true;
}

bool WaiterComboSelection::canConfirm() const {
    const QList<ComboSlot> &comboSlots = _combo.comboSlots();
    // Slots are matched by position, so the offers must be given in the order of the menu's own
    // slots.
    for (int slot = 0; slot < comboSlots.size(); ++slot) {
        if (comboSlots.at(slot).isRequired() && !_picks.contains(slot)) return false;
    }
    return true;
}

QList<Product> WaiterComboSelection::chosen() const {
    QList<Product> out;
    // Counting through the slots gives a fixed order, which walking the hash would not.
    for (int slot = 0; slot < _offered.size(); ++slot) {
        if (const std::optional<Product> picked = pickFor(slot)) out.append(*picked);
    }
    return out;
}
