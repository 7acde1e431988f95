#pragma once

#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/Product.h"
#include "models/catalogue/ProductModifier.h"
#include "models/orders/CartItem.h"
#include "models/orders/CourseType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the modifier sheet's waiter has chosen for one order line, and the
// rules of choosing: the quantity, the course, the hold flag, the kitchen note
// and the chosen options of each group. A plain value with no widget and no
// cue, so that the sheet only shows it and forwards taps to it.
class WaiterModifierSelection {
public:
    static constexpr int minQuantity = 1;
    static constexpr int maxQuantity = 50;

    enum class BadgeKind { muted, satisfied, missing };
    struct Badge {
        QString text;
        BadgeKind kind = BadgeKind::muted;
        bool operator==(const Badge &) const = default;
    };

    // The opening state: of a new line of `product`, or of `existingItem`
    // when it is an edit. `groups` are the groups the sheet shows, in order.
    WaiterModifierSelection(Product product, QList<ModifierGroup> groups, double basePrice,
                            std::optional<CartItem> existingItem = std::nullopt);

    const Product &product() const { return _product; }
    const QList<ModifierGroup> &groups() const { return _groups; }
    const std::optional<CartItem> &existingItem() const { return _existingItem; }
    bool isEdit() const { return _existingItem.has_value(); }

    int quantity() const { return _quantity; }
    CourseType course() const { return _course; }
    bool isHeld() const { return _isHeld; }
    const QString &note() const { return _note; }
    const QHash<QString, QList<ProductModifier>> &selectionsByGroup() const { return _selectionsByGroup; }
    QList<ProductModifier> selectionsOf(const ModifierGroup &group) const;

    // The quantity cannot go below what the kitchen already received (the
    // void flow takes it lower), nor below 1; nor above 50, unless the kitchen
    // received more than that.
    int minimumQuantity() const { return _minimumQuantity; }
    int maximumQuantity() const { return qMax(maxQuantity, _minimumQuantity); }
    bool canDecreaseQuantity() const { return _quantity > _minimumQuantity; }
    bool canIncreaseQuantity() const { return _quantity < maximumQuantity(); }
    // By `delta`, kept within the bounds above.
    void stepQuantity(int delta);
    void setCourse(CourseType course) { _course = course; }
    void setHeld(bool held) { _isHeld = held; }
    void setNote(const QString &note) { _note = note; }

    // A quantity of a line as the sheet starts it: rounded, halves away from
    // zero, within 1 .. 50 (1 for a value that is not a number).
    static int roundedQuantity(double quantity);
    // What the kitchen received, in whole units rounded up, at least 1.
    static int sentFloor(double sentToKitchenQty);
    // A group's maximum as the rules read it: a negative one counts as 0.
    static qint64 effectiveMaxSelections(const ModifierGroup &group);
    // Exactly one choice: a tap replaces the choice instead of adding to it.
    static bool isSingleChoice(const ModifierGroup &group);

    double _basePrice() const { return _base; }
    // Group by group in the order of groups(), each group's in the order chosen.
    QList<ProductModifier> _allSelectedModifiers() const;
    double _unitPrice() const;
    double _lineTotal() const { return _unitPrice() * _quantity; }

    bool _isGroupSatisfied(const ModifierGroup &group) const;
    bool _canConfirm() const;
    bool isSelected(const ModifierGroup &group, const ProductModifier &option) const;
    // False when the tap changed nothing (a full group).
    bool _toggleModifier(const ModifierGroup &group, const ProductModifier &option);
    Badge badgeFor(const ModifierGroup &group) const;

    // Adds the chip's text to the note as a piece of its own, or removes every
    // piece equal to it.
    void _toggleQuickNote(const QString &chip);
    bool _hasQuickNote(const QString &chip) const;
    static bool _isAllergenNote(const QString &text);
    bool noteIsAllergen() const { return _isAllergenNote(_note); }
    // The nine chips, in the order shown.
    static const QStringList &quickNotes();

    // "Ajouter · 27,00 DH", "Mettre à jour · …", or "Sélectionnez les choix
    // obligatoires" while a group is not satisfied.
    QString confirmLabel(const QString &currencySymbol) const;
    // The finished line; none unless _canConfirm.
    std::optional<CartItem> _confirm() const;

private:
    Product _product;
    QList<ModifierGroup> _groups;
    double _base = 0;
    std::optional<CartItem> _existingItem;

    int _quantity = 1;
    int _minimumQuantity = 1;
    CourseType _course = CourseType::main;
    bool _isHeld = false;
    QString _note;
    QHash<QString, QList<ProductModifier>> _selectionsByGroup;
};
