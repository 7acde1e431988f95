/*
 * Turns a cart line into the finished texts and flags that its row paints, so the row needs no
 * cart logic. from() is the entry point: it takes the kitchen state, its label and the quantity
 * text from the other helpers, and builds the amount, options, note and reason itself. Nothing is
 * stored between calls.
 */
#include "WaiterCheckItemRowView.h"

#include "utils/ZelvoCurrency.h"

#include <QStringList>

#include <cmath>

namespace {

// Quantities are doubles, so a remainder this small counts as nothing sent or nothing left to
// send.
constexpr double quantityEpsilon = 1e-6;

// Whole numbers for the chips and the stepper (+0.0: never "-0").
QString wholeText(double value) { return QString::number(std::round(value) + 0.0, 'f', 0); }

} // namespace

QColor WaiterCheckItemRowView::compColor() { return QColor::fromRgba(0xFF6D28D9); }
QColor WaiterCheckItemRowView::heldColor() { return QColor::fromRgba(0xFFD97706); }

QString WaiterCheckItemRowView::quantityLabel(double quantity) {
    // (with room for the binary error of values such as 1.99)
    if (std::abs(quantity - std::round(quantity)) <= 0.01 + 1e-9) return wholeText(quantity);
    return QString::number(quantity, 'f', 1);
}

// The order of the tests decides: a held line reads as held even if part of it was sent. With 1 of
// 3 sent and no hold, both amounts exceed the epsilon and the line is partly sent.
WaiterCheckItemRowView::Kitchen WaiterCheckItemRowView::kitchenState(const CartItem &item) {
    if (item.isHeld()) return Kitchen::held;
    if (item.isFullySentToKitchen()) return Kitchen::sent;
    if (item.sentToKitchenQty() > quantityEpsilon && item.unsentKitchenQty() > quantityEpsilon)
        return Kitchen::partlySent;
    return Kitchen::toSend;
}

QString WaiterCheckItemRowView::kitchenLabel(const CartItem &item) {
    switch (kitchenState(item)) {
    case Kitchen::held:
        return QStringLiteral("En attente");
    case Kitchen::sent:
        return QStringLiteral("Envoyé cuisine");
    case Kitchen::partlySent:
        // With 1 sent out of 3 this gives "1/3 envoyés".
        return wholeText(item.sentToKitchenQty()) + QLatin1Char('/') + wholeText(item.quantity()) +
               QStringLiteral(" envoyés");
    case Kitchen::toSend:
        break;
    }
    return QStringLiteral("À envoyer");
}

QColor WaiterCheckItemRowView::kitchenColor(Kitchen kitchen, const QColor &accent) {
    switch (kitchen) {
    case Kitchen::held:
        return heldColor();
    case Kitchen::sent:
        return QColor::fromRgba(0xFF059669);
    case Kitchen::partlySent:
        return QColor::fromRgba(0xFF2563EB);
    case Kitchen::toSend:
        break;
    }
    return accent;
}

WaiterCheckItemRowView WaiterCheckItemRowView::from(const CartItem &item, const QString &currencySymbol) {
    WaiterCheckItemRowView v;
    v.productId = QString::number(item.product().id());
    v.title = item.product().label();
    v.kitchen = kitchenState(item);
    v.kitchenText = kitchenLabel(item);
    v.course = item.course();
    v.comp = item.isComp();
    v.held = item.isHeld();
    v.fullySent = item.isFullySentToKitchen();
    // An offered line shows the word in place of any price; otherwise 2 at a discounted 12.50 are
    // formatted from 25.00.
    v.amountText =
        v.comp ? QStringLiteral("OFFERT")
               : ZelvoCurrency::format(item.unitPriceDiscountedTtc() * item.quantity(), currencySymbol);
    QStringList options;
    options.reserve(item.selectedModifiers().size());
    for (const ProductModifier &modifier : item.selectedModifiers()) {
        const QString name = modifier.name().trimmed();
        // Blank names are skipped so that the join leaves no stray separator.
        if (!name.isEmpty()) options << name;
    }
    v.optionsText = options.join(QStringLiteral(" · "));
    const QString note = item.note().value_or(QString()).trimmed();
    if (!note.isEmpty()) v.noteText = QStringLiteral("Note : ") + note;
    const QString reason = item.compReason().value_or(QString()).trimmed();
    // A reason left on a line that is not offered stays hidden.
    if (v.comp && !reason.isEmpty()) v.compReasonText = QStringLiteral("Offert : ") + reason;
    // A partly sent line can be both edited and voided.
    v.canEdit = !v.fullySent;
    v.canVoid = item.sentToKitchenQty() > quantityEpsilon;
    v.quantityText = quantityLabel(item.quantity());
    return v;
}
