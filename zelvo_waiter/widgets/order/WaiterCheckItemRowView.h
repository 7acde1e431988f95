#pragma once

#include "models/orders/CartItem.h"
#include "models/orders/CourseType.h"

#include <QColor>
#include <QString>

// Everything one line of the note panel draws, as texts and flags. Two equal
// views draw the same pixels (in one theme): the panel hands each row a new
// view on every redraw and a row whose view is unchanged does nothing.
struct WaiterCheckItemRowView {
    // The kitchen chip, first that applies: held, fully sent, partly sent, else to send.
    enum class Kitchen { held, sent, partlySent, toSend };

    QString productId; // the keys' suffix
    QString title;
    Kitchen kitchen = Kitchen::toSend;
    QString kitchenText;
    CourseType course = CourseType::main;
    bool comp = false;
    bool held = false;
    bool fullySent = false;
    QString amountText; // "OFFERT" for an offered line
    QString optionsText;
    QString noteText;
    QString compReasonText;
    bool canEdit = false; // "Options": not fully sent
    bool canVoid = false; // "Annuler": something was sent
    // The void and comp sheets can open (else their buttons show disabled).
    bool correctionsAvailable = true;
    QString quantityText;

    bool operator==(const WaiterCheckItemRowView &) const = default;

    static WaiterCheckItemRowView from(const CartItem &item, const QString &currencySymbol);

    // The nearest whole number when within 0.01 of it, else one decimal.
    static QString quantityLabel(double quantity);
    static QString kitchenLabel(const CartItem &item);
    static Kitchen kitchenState(const CartItem &item);
    // The chip colours; "to send" takes the theme's accent, which the caller gives.
    static QColor kitchenColor(Kitchen kitchen, const QColor &accent);

    static QColor compColor();
    static QColor heldColor();
};
