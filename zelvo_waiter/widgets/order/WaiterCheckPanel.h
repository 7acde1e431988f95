#pragma once

#include "models/floor/BilliardSession.h"
#include "models/orders/CartItem.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <tuple>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class WaiterBilliardCheckLine;
class WaiterCheckItemRow;
class WaiterElidingLabel;
class WaiterFitLabel;
class ZelvoBusyButton;
class ZelvoButton;

// What the note panel shows, taken from the order screen's state on each redraw.
struct CheckPanelView {
    QString tableName;
    int articleCount = 0;
    int guestCount = 0;
    QList<CartItem> items;
    std::optional<BilliardSession> billiard;
    QString currencySymbol;
    double grandTotal = 0;
    bool hasHeldItems = false;
    int unsentImmediateCount = 0;
    bool hasUnsyncedChanges = false;
    bool isSendingToKitchen = false;
    bool isTableActionBusy = false;
    bool canCollectPayment = false;
    // A window lower than 460; dense: compact and at least 540 wide.
    bool compact = false;
    bool dense = false;
    bool inSheet = false;
    bool showCloseButton = false;
    // Whether the sheets behind "Annuler" / "Offert", "Encaisser" and the table
    // actions can open; a button whose sheet cannot shows disabled.
    bool correctionsAvailable = true;
    bool paymentAvailable = true;
    bool tableActionsAvailable = true;
};

// The table's note: header ("Note · <table>", counts, "Fermer" in the
// sheet), the lines (the running leisure session first, then one row per
// line) or the empty-note texts, and the footer with "Total TTC" and the
// buttons `claim_held_course_btn`, `fire_kitchen_btn`, `check_pay_table_btn`
// and `check_table_actions_btn`.
//
// The panel holds no state of the screen: it only emits what was tapped. A
// new view updates what changed: rows are reused by index and a row whose
// view is unchanged is left alone, so a tap on a long note stays cheap.
class WaiterCheckPanel : public QWidget {
    Q_OBJECT
public:
    explicit WaiterCheckPanel(QWidget *parent = nullptr);

    void setView(const CheckPanelView &view);
    const CheckPanelView &view() const { return _view; }

    // The row of line `index` (null outside the note); keyed `check_line_<index>`.
    WaiterCheckItemRow *row(int index) const;

    // The send button's label for `unsent` units (the note having lines or not).
    static QString sendLabel(int unsent, bool hasLines);

signals:
    void incrementItem(int index);
    void decrementItem(int index);
    void editItem(int index);
    void voidItem(int index);
    void compItem(int index);
    void sendToKitchen(bool claimHeld);
    void payTable();
    void tableActions();
    void closeSheet();

protected:
    bool event(QEvent *event) override;

private:
    void _updateRows();
    void _updateFooter(bool first);
    void _arrangeButtons();
    void _restyle();

    CheckPanelView _view;
    bool _hasView = false;
    // The footer's arrangement last built: dense, claim shown, pay shown.
    std::optional<std::tuple<bool, bool, bool>> _arrangement;

    QWidget *_header = nullptr;
    WaiterElidingLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    ZelvoButton *_close = nullptr;
    QWidget *_divider = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_list = nullptr;
    QWidget *_empty = nullptr;
    QLabel *_emptyTitle = nullptr;
    QLabel *_emptyHint = nullptr;
    WaiterBilliardCheckLine *_billiard = nullptr;
    QList<WaiterCheckItemRow *> _rows;
    QWidget *_footer = nullptr;
    QLabel *_totalLabel = nullptr;
    WaiterFitLabel *_total = nullptr;
    QWidget *_buttons = nullptr;
    ZelvoButton *_claim = nullptr;
    ZelvoBusyButton *_send = nullptr;
    ZelvoButton *_pay = nullptr;
    ZelvoButton *_actions = nullptr;
};
