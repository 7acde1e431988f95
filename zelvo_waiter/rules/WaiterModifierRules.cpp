/*
 * Holds the choices of the modifier sheet for one product and turns them into a line of the note.
 * The constructor fills the state from the edited line or, for a new one, from the groups'
 * defaults; toggles and quantity steps then change it. Prices, badges and the button label are
 * worked out from that state at each call, so there is no cached value to refresh. Options are
 * stored by group id, so the ids must differ between groups. _confirm yields a line only once each
 * group has enough options.
 */
#include "WaiterModifierRules.h"

#include "models/orders/HospitalityRouting.h"
#include "utils/ZelvoCurrency.h"

#include <cmath>

namespace {

// Slack for quantities that come from adding fractions, so that 2.0000001 is not taken up to 3.
constexpr double quantityEpsilon = 1e-6;

bool holdsOption(const QList<ProductModifier> &list, const QString &id) {
    for (const ProductModifier &m : list) {
        // Only the id is compared, so an option whose price has changed since the line was made
        // still matches.
        if (m.id() == id) return true;
    }
    return false;
}

// The options of a new line: the defaults, as many as the group takes.
QList<ProductModifier> defaultsOf(const ModifierGroup &group) {
    QList<ProductModifier> defaults;
    for (const ProductModifier &m : group.modifiers()) {
        if (m.isDefault()) defaults.append(m);
    }
    const qint64 max = WaiterModifierSelection::effectiveMaxSelections(group);
    // With three defaults and a maximum of 2, the first two in the group's order stay; a maximum
    // of 0 leaves none.
    if (defaults.size() > max) defaults.resize(qsizetype(max));
    return defaults;
}

// The options of an edited line that belong to the group, in the line's
// order. A line read from the master may lack the group id of its options;
// their ids still tie them to the group.
QList<ProductModifier> lineOptionsOf(const ModifierGroup &group, const QList<ProductModifier> &lineOptions) {
    // Unlike the defaults, these are not cut to the group's maximum: an edited line may arrive
    // with more options than the group now takes.
    QList<ProductModifier> chosen;
    for (const ProductModifier &m : lineOptions) {
        if (m.groupId() == group.id() || holdsOption(group.modifiers(), m.id())) chosen.append(m);
    }
    return chosen;
}

// Removes the accents the allergen stems are written without.
QString foldedUpper(const QString &text) {
    // Upper-casing first means only capital letters need replacing: "œuf" becomes "ŒUF", then
    // "OEUF", which the stem list contains.
    QString s = text.toUpper();
    s.replace(QChar(0x00C9), QLatin1Char('E'));    // É
    s.replace(QChar(0x00C8), QLatin1Char('E'));    // È
    s.replace(QChar(0x00CA), QLatin1Char('E'));    // Ê
    s.replace(QChar(0x00C0), QLatin1Char('A'));    // À
    s.replace(QChar(0x0152), QLatin1String("OE")); // Œ
    s.replace(QChar(0x00C7), QLatin1Char('C'));    // Ç
    return s;
}

// Must stay the character _toggleQuickNote joins with, or the pieces of a note could not be split
// apart again.
const QChar pieceSeparator(0x00B7); // ·

} // namespace

WaiterModifierSelection::WaiterModifierSelection(Product product, QList<ModifierGroup> groups,
                                                 double basePrice, std::optional<CartItem> existingItem)
    : _product(std::move(product))
    , _groups(std::move(groups))
    , _base(basePrice)
    , _existingItem(std::move(existingItem)) {
    if (_existingItem) {
        // The floor has to be known before the quantity, which is raised to it: a line at 2 with
        // 2.5 sent opens at 3.
        _minimumQuantity = sentFloor(_existingItem->sentToKitchenQty());
        _quantity = qMax(roundedQuantity(_existingItem->quantity()), _minimumQuantity);
        _course = _existingItem->course();
        _isHeld = _existingItem->isHeld();
        _note = _existingItem->note().value_or(QString());
    } else {
        // Inference serves new lines only; an edited line keeps its own course, which may differ
        // from the product's usual one.
        _course = HospitalityRouting::inferCourseForProduct(_product);
    }
    // as_const keeps the loop from detaching the shared list and copying it.
    for (const ModifierGroup &group : std::as_const(_groups)) {
        _selectionsByGroup.insert(group.id(), _existingItem
                                                  ? lineOptionsOf(group, _existingItem->selectedModifiers())
                                                  : defaultsOf(group));
    }
}

int WaiterModifierSelection::roundedQuantity(double quantity) {
    // NaN would pass through the clamp, and casting it to int is undefined.
    if (!std::isfinite(quantity)) return minQuantity;
    // Halves round away from zero, so 2.5 becomes 3 and 2.4 becomes 2, then the limits apply.
    return int(std::clamp(std::round(quantity), double(minQuantity), double(maxQuantity)));
}

// The lowest quantity the sheet allows, as units the kitchen has cannot be taken off. A part of a
// unit counts as a whole one: above minQuantity, 2.5 sent gives 3, while 2.0000001 gives 2.
int WaiterModifierSelection::sentFloor(double sentToKitchenQty) {
    if (!std::isfinite(sentToKitchenQty) || sentToKitchenQty <= minQuantity) return minQuantity;
    // Far above anything a table orders; keeps the cast defined.
    constexpr double ceiling = 1e6;
    return int(std::min(std::ceil(sentToKitchenQty - quantityEpsilon), ceiling));
}

qint64 WaiterModifierSelection::effectiveMaxSelections(const ModifierGroup &group) {
    // A negative maximum counts as 0, and such a group accepts no option.
    return qMax<qint64>(0, group.maxSelections());
}

bool WaiterModifierSelection::isSingleChoice(const ModifierGroup &group) {
    return effectiveMaxSelections(group) == 1;
}

void WaiterModifierSelection::stepQuantity(int delta) {
    // Steps down stop at the units already sent. std::clamp needs its upper bound to be no lower
    // than the lower one, so maximumQuantity() must not fall below _minimumQuantity.
    _quantity = std::clamp(_quantity + delta, _minimumQuantity, maximumQuantity());
}

QList<ProductModifier> WaiterModifierSelection::selectionsOf(const ModifierGroup &group) const {
    return _selectionsByGroup.value(group.id());
}

QList<ProductModifier> WaiterModifierSelection::_allSelectedModifiers() const {
    QList<ProductModifier> all;
    // Options come out in the order of the groups, whichever group was tapped first.
    for (const ModifierGroup &group : _groups) all.append(selectionsOf(group));
    return all;
}

// The base must not already include the options, since their deltas are added here: 12 with
// options at +1.5 and -0.5 gives 13.
double WaiterModifierSelection::_unitPrice() const {
    double deltas = 0;
    for (const ProductModifier &m : _allSelectedModifiers()) deltas += m.priceDelta();
    return _base + deltas;
}

bool WaiterModifierSelection::_isGroupSatisfied(const ModifierGroup &group) const {
    const qint64 count = selectionsOf(group).size();
    // A required group asks for at least one option even if its minimum is 0, and an optional
    // group with a minimum of 2 still asks for 2.
    const qint64 needed = group.isRequired() ? qMax<qint64>(group.minSelections(), 1) : group.minSelections();
    return count >= needed;
}

bool WaiterModifierSelection::_canConfirm() const {
    for (const ModifierGroup &group : _groups) {
        if (!_isGroupSatisfied(group)) return false;
    }
    return true;
}

bool WaiterModifierSelection::isSelected(const ModifierGroup &group, const ProductModifier &option) const {
    return holdsOption(selectionsOf(group), option.id());
}

// Works on a copy that is written back only at the end, so a result of false means the selection
// was left untouched.
bool WaiterModifierSelection::_toggleModifier(const ModifierGroup &group, const ProductModifier &option) {
    QList<ProductModifier> list = selectionsOf(group);
    const bool selected = holdsOption(list, option.id());
    if (isSingleChoice(group)) {
        // A required single choice keeps its option when it is tapped again.
        if (selected && !group.isRequired()) {
            list.clear();
        } else {
            // The size matters because an edited line can bring several options into a
            // single-choice group; tapping one of them then narrows the group to it.
            if (selected && list.size() == 1) return false;
            list = {option};
        }
    } else if (selected) {
        list.removeIf([&](const ProductModifier &m) { return m.id() == option.id(); });
    } else if (list.size() < effectiveMaxSelections(group)) {
        list.append(option);
    } else {
        // A full group refuses the tap instead of dropping an earlier option: with a maximum of 2
        // and two chosen, a third changes nothing.
        return false;
    }
    _selectionsByGroup.insert(group.id(), list);
    return true;
}

WaiterModifierSelection::Badge WaiterModifierSelection::badgeFor(const ModifierGroup &group) const {
    if (group.isRequired()) {
        // Uses the same test as _canConfirm, so a required group marked as missing also blocks the
        // confirmation.
        return _isGroupSatisfied(group) ? Badge{QStringLiteral("Validé"), BadgeKind::satisfied}
                                        : Badge{QStringLiteral("Obligatoire"), BadgeKind::missing};
    }
    if (isSingleChoice(group)) return {QStringLiteral("Optionnel"), BadgeKind::muted};
    return {QStringLiteral("Max %1").arg(effectiveMaxSelections(group)), BadgeKind::muted};
}

// Splits the note into pieces, removes those equal to the chip in any case, or appends the chip if
// there were none. "Bien chaud · sans SEL" toggled with "Sans sel" becomes "Bien chaud"; toggled
// again, it becomes "Bien chaud · Sans sel". Empty pieces disappear on the way.
void WaiterModifierSelection::_toggleQuickNote(const QString &chip) {
    QStringList pieces;
    for (const QString &piece : _note.trimmed().split(pieceSeparator)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty()) pieces.append(t);
    }
    const QString wanted = chip.toLower();
    const qsizetype removed =
        pieces.removeIf([&](const QString &piece) { return piece.toLower() == wanted; });
    if (removed == 0) pieces.append(chip);
    _note = pieces.join(QStringLiteral(" · "));
}

bool WaiterModifierSelection::_hasQuickNote(const QString &chip) const {
    return _note.toLower().contains(chip.toLower());
}

bool WaiterModifierSelection::_isAllergenNote(const QString &text) {
    // Stems are cut short so that one entry covers several endings, "ALLERG" matching both
    // "allergie" and "allergique". They must be written in capitals without accents, as the text
    // is folded that way first. "SANS " keeps its space, so any "sans" followed by a space
    // matches, "Sans sel" included.
    static const QStringList stems{
        QStringLiteral("ALLERG"),  QStringLiteral("GLUTEN"),    QStringLiteral("ARACHID"),
        QStringLiteral("CACAHU"),  QStringLiteral("NOIX"),      QStringLiteral("AMANDE"),
        QStringLiteral("LACTOSE"), QStringLiteral("LAIT"),      QStringLiteral("OEUF"),
        QStringLiteral("CRUSTAC"), QStringLiteral("POISSON"),   QStringLiteral("SOJA"),
        QStringLiteral("SESAME"),  QStringLiteral("SANS "),     QStringLiteral("INTOLER"),
        QStringLiteral("CELIAC"),  QStringLiteral("COELIAQUE"),
    };
    const QString folded = foldedUpper(text);
    for (const QString &stem : stems) {
        if (folded.contains(stem)) return true;
    }
    return false;
}

const QStringList &WaiterModifierSelection::quickNotes() {
    static const QStringList chips{
        QStringLiteral("Sans sel"),     QStringLiteral("Sauce à part"),
        QStringLiteral("Bien chaud"),   QStringLiteral("Allergie gluten"),
        QStringLiteral("Sans lactose"), QStringLiteral("Allergie arachides"),
        QStringLiteral("Sans noix"),    QStringLiteral("Enfant"),
        QStringLiteral("Urgent"),
    };
    return chips;
}

QString WaiterModifierSelection::confirmLabel(const QString &currencySymbol) const {
    // The same condition makes _confirm return none, so the label asks for choices exactly when
    // confirming would give no line.
    if (!_canConfirm()) return QStringLiteral("Sélectionnez les choix obligatoires");
    const QString verb = isEdit() ? QStringLiteral("Mettre à jour") : QStringLiteral("Ajouter");
    return verb + QStringLiteral(" · ") + ZelvoCurrency::format(_lineTotal(), currencySymbol);
}

std::optional<CartItem> WaiterModifierSelection::_confirm() const {
    if (!_canConfirm()) return std::nullopt;
    const QString trimmed = _note.trimmed();
    // A note of blanks only counts as no note; for an edited line clearNote is then set, so that
    // emptying the field is passed on explicitly.
    const std::optional<QString> note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (_existingItem) {
        // Every other value of the line (its id, what the kitchen has, the
        // seat, the comp flag, the discount, serials, variant, lot) stays.
        return _existingItem->copyWith({.clearNote = !note,
                                        .course = _course,
                                        .customUnitPriceTtc = _unitPrice(),
                                        .isHeld = _isHeld,
                                        .note = note,
                                        .quantity = double(_quantity),
                                        .selectedModifiers = _allSelectedModifiers()});
    }
    // A new line takes its price from the base and the options, like an edited one, so both agree
    // with what the sheet computed.
    return CartItem(_product, _quantity,
                    CartItem::Args{.customUnitPriceTtc = _unitPrice(),
                                   .note = note,
                                   .course = _course,
                                   .selectedModifiers = _allSelectedModifiers(),
                                   .isHeld = _isHeld});
}
