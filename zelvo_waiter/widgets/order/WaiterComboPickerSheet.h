#pragma once

#include "ZelvoOverlay.h"
#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/Product.h"
#include "rules/WaiterComboRules.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class WaiterComboChoiceList;
class ZelvoButton;
class ZelvoOverlayHost;

// The combo picker: a set menu composed slot by slot. The header names the
// set menu and its price; each slot ("<name>", " *" when required) offers its
// products as chips (WaiterComboChoiceList); the confirm button
// (`waiter_combo_confirm_btn`, "Ajouter la formule · <price>") is enabled
// once every required slot has a choice and ends the sheet with the chosen
// products, slot by slot. Any other way of closing ends it with none.
class WaiterComboPickerSheet : public ZelvoOverlay {
    Q_OBJECT
public:
    static constexpr qreal heightFraction = 0.88;

    // `offered`: the products of each slot, in slot order.
    WaiterComboPickerSheet(ComboMenu combo, QList<QList<Product>> offered, QString currencySymbol,
                           QWidget *parent = nullptr);

    // Opens the picker over `host` and waits for the chosen products.
    static QCoro::Task<std::optional<QList<Product>>>
    show(ZelvoOverlayHost *host, ComboMenu combo, QList<QList<Product>> offered, QString currencySymbol);

    const WaiterComboSelection &selection() const { return _selection; }
    WaiterComboChoiceList *choiceList() const { return _list; }

    // A chip tapped: its product becomes the slot's choice.
    void _pick(int slot, int choice);
    void _confirm();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

private:
    void _refresh();

    WaiterComboSelection _selection;
    QString _currencySymbol;
    QLabel *_title = nullptr;
    QLabel *_price = nullptr;
    QWidget *_divider = nullptr;
    WaiterComboChoiceList *_list = nullptr;
    ZelvoButton *_confirmButton = nullptr;
};
