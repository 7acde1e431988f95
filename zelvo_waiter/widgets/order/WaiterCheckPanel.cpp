/*
 * Shows a table's note as a header, a scrolling list of lines or an empty message, and a footer
 * with the total and the actions. Data comes in through setView(), which stores the view first and
 * then brings the header, rows and footer in line with it. Clicks go out as signals, those of a
 * line carrying its index, and the panel changes no order data itself. Rows and the billiard line
 * are reused between views, and the footer buttons are laid out again only when their arrangement
 * changes. Colours are handled apart, in _restyle(), at construction and on a theme change.
 */
#include "WaiterCheckPanel.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoClock.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/order/WaiterBilliardCheckLine.h"
#include "widgets/order/WaiterCheckItemRow.h"
#include "widgets/order/WaiterCheckLabels.h"
#include "widgets/WaiterDivider.h"
#include "widgets/WaiterLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

// Margin on all four sides of the list; the gap below applies only between entries.
constexpr int kListPad = 10;
constexpr int kEntryGap = 8;

// Same value as WaiterCheckItemRowView::heldColor(), so the claim button matches the chip of the
// held lines it calls for.
QColor amber() { return QColor::fromRgba(0xFFD97706); }
QColor payGreen() { return QColor::fromRgba(0xFF059669); }

// The lines of the note, one above the other, 8 apart. Laid out by hand:
// each row knows its height at a width (and keeps it), so a new view moves
// the rows below a change and resizes nothing else.
class CheckList : public QWidget {
public:
    explicit CheckList(QWidget *parent)
        : QWidget(parent) {}

    // The list keeps plain pointers and lays out only what it is given. A widget about to be
    // deleted has to be dropped from here by a new call first, or relayout() would touch it after
    // its end.
    void setEntries(QList<QWidget *> entries) {
        _entries = std::move(entries);
        relayout();
    }

    // Stacks the entries from the top and sets the total as minimum height, which is what makes
    // the scroll area scroll. Rows of 60 and 80 go at y 10 and 78; y ends at 166, and the total is
    // 166 - 8 + 10 = 168, the last gap being swapped for the bottom margin. No entries give 0.
    void relayout() {
        const int w = std::max(0, width() - 2 * kListPad);
        int y = kListPad;
        for (QWidget *entry : std::as_const(_entries)) {
            const int h = entry->hasHeightForWidth() ? entry->heightForWidth(w) : entry->sizeHint().height();
            const QRect target(kListPad, y, w, h);
            // Unchanged geometry is left alone, so rows above a change get no resize.
            if (entry->geometry() != target) entry->setGeometry(target);
            y += h + kEntryGap;
        }
        const int total = _entries.isEmpty() ? 0 : y - kEntryGap + kListPad;
        // Changing the minimum can resize the list and so re-enter relayout(); the comparison lets
        // that settle.
        if (minimumHeight() != total) setMinimumHeight(total);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        relayout();
    }
    bool event(QEvent *event) override {
        // A row whose height changed asks for it (updateGeometry).
        if (event->type() == QEvent::LayoutRequest) relayout();
        return QWidget::event(event);
    }

private:
    QList<QWidget *> _entries;
};

// The footer: the surface with a border on its top.
class Footer : public QWidget {
public:
    explicit Footer(QWidget *parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), WaiterPalette::surface(this));
        p.fillRect(QRect(0, 0, width(), 1), WaiterPalette::border(this));
    }
};

// French keeps the singular for zero and one: "0 article", "1 article", "2 articles".
QString articleText(int articles, int guests) {
    return QString::number(articles) + QLatin1Char(' ') +
           (articles < 2 ? QStringLiteral("article") : QStringLiteral("articles")) + QStringLiteral(" · ") +
           QString::number(guests) + QStringLiteral(" couv.");
}

// A billiard session brings up the pay button even while the total is still zero; a collection
// right is needed in both cases.
bool payShown(const CheckPanelView &v) { return v.canCollectPayment && (v.grandTotal > 0.005 || v.billiard); }

} // namespace

// Three unsent give "Envoyer Cuisine (3)". With none left, a note with lines says that all is
// sent, and an empty note keeps the button's usual wording with a zero.
QString WaiterCheckPanel::sendLabel(int unsent, bool hasLines) {
    if (unsent >= 1) return QStringLiteral("Envoyer Cuisine (%1)").arg(unsent);
    if (hasLines) return QStringLiteral("Tout envoyé en cuisine");
    return QStringLiteral("Envoyer Cuisine (0)");
}

WaiterCheckPanel::WaiterCheckPanel(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("table_check_panel"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new QWidget(this);
    auto *header = new QHBoxLayout(_header);
    header->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    _title = new WaiterElidingLabel(_header);
    _title->setObjectName(QStringLiteral("check_title"));
    ZelvoTypography::style(17, QFont::Bold).applyTo(_title);
    _subtitle = plainLabel(_header, QStringLiteral("check_subtitle"));
    ZelvoPalette::tabularFigures(QFont::Medium, 13).applyTo(_subtitle);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    _close = new ZelvoButton(QString(), _header);
    _close->setObjectName(QStringLiteral("check_close_btn"));
    _close->setIconOnly(true);
    _close->setZelvoIcon(ZelvoIcon::close, 20);
    _close->setToolTip(QStringLiteral("Fermer"));
    _close->setAccessibleName(QStringLiteral("Fermer"));
    _close->hide();
    connect(_close, &QAbstractButton::clicked, this, &WaiterCheckPanel::closeSheet);
    header->addWidget(_close, 0, Qt::AlignVCenter);
    column->addWidget(_header);

    _divider = new WaiterDivider(this);
    column->addWidget(_divider);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("check_lines_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, which triggers its relayout; its height can still
    // exceed the viewport through its minimum height.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _list = new CheckList(_scroll);
    _list->setAutoFillBackground(false);
    _scroll->setWidget(_list);
    column->addWidget(_scroll, 1);

    _empty = new QWidget(this);
    auto *empty = new QVBoxLayout(_empty);
    empty->setContentsMargins(24, 24, 24, 24);
    empty->setSpacing(6);
    empty->addStretch(1);
    _emptyTitle =
        plainLabel(_empty, QStringLiteral("check_empty_title"), QStringLiteral("Aucun article sur la note"));
    _emptyTitle->setAlignment(Qt::AlignCenter);
    ZelvoTypography::style(16, QFont::Bold).applyTo(_emptyTitle);
    _emptyHint = plainLabel(_empty, QStringLiteral("check_empty_hint"),
                            QStringLiteral("Sélectionnez des plats ou boissons dans la carte."));
    _emptyHint->setAlignment(Qt::AlignCenter);
    _emptyHint->setWordWrap(true);
    ZelvoTypography::style(13, QFont::Medium).applyTo(_emptyHint);
    empty->addWidget(_emptyTitle);
    empty->addWidget(_emptyHint);
    empty->addStretch(1);
    // The empty message has the same stretch as the scroll area. _updateRows() shows one of the
    // two, and that one takes the free height above the footer.
    column->addWidget(_empty, 1);

    _footer = new Footer(this);
    auto *footer = new QVBoxLayout(_footer);
    footer->setContentsMargins(16, 12, 16, 16);
    footer->setSpacing(0);
    auto *totalRow = new QHBoxLayout;
    totalRow->setSpacing(12);
    _totalLabel = plainLabel(_footer, QStringLiteral("check_total_label"), QStringLiteral("Total TTC"));
    ZelvoTypography::style(14, QFont::DemiBold).applyTo(_totalLabel);
    _total = new WaiterFitLabel(_footer);
    _total->setObjectName(QStringLiteral("check_total_text"));
    _total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ZelvoPalette::tabularFigures(QFont::Black, 26).applyTo(_total);
    _total->setMinimumHeight(32);
    totalRow->addWidget(_totalLabel, 0, Qt::AlignVCenter);
    totalRow->addWidget(_total, 1);
    footer->addLayout(totalRow);
    _buttons = new QWidget(_footer);
    footer->addWidget(_buttons);
    column->addWidget(_footer);

    _claim = new ZelvoButton(QStringLiteral("Réclamer la suite"), _buttons);
    _claim->setObjectName(QStringLiteral("claim_held_course_btn"));
    _claim->setZelvoIcon(ZelvoIcon::playArrow, 20);
    // Both kitchen buttons share one signal: true asks for the held course, false for the ordinary
    // send.
    connect(_claim, &QAbstractButton::clicked, this, [this] { emit sendToKitchen(true); });
    _send = new ZelvoBusyButton(sendLabel(0, false), _buttons);
    _send->setObjectName(QStringLiteral("fire_kitchen_btn"));
    _send->setZelvoIcon(ZelvoIcon::soupKitchen, 20);
    _send->setTextPixelSize(16, QFont::Bold);
    connect(_send, &QAbstractButton::clicked, this, [this] { emit sendToKitchen(false); });
    _pay = new ZelvoButton(QStringLiteral("Encaisser"), _buttons);
    _pay->setObjectName(QStringLiteral("check_pay_table_btn"));
    _pay->setZelvoIcon(ZelvoIcon::pointOfSale, 20);
    connect(_pay, &QAbstractButton::clicked, this, [this] {
        // In a closable sheet the close request goes out before the payment one, so directly
        // connected receivers handle them in that order.
        if (_view.inSheet && _view.showCloseButton) emit closeSheet();
        emit payTable();
    });
    _actions = new ZelvoButton(QStringLiteral("Actions"), _buttons);
    _actions->setObjectName(QStringLiteral("check_table_actions_btn"));
    _actions->setZelvoIcon(ZelvoIcon::tune, 18);
    connect(_actions, &QAbstractButton::clicked, this, &WaiterCheckPanel::tableActions);
    // The width hint is ignored so that a long label, such as the full actions text, cannot widen
    // the panel; the arrangement shares out the width. The cast gives the list a single element
    // type.
    for (ZelvoButton *button : {_claim, static_cast<ZelvoButton *>(_send), _pay, _actions})
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // An empty view fills every text and builds the first button layout, so it has to come after
    // all the children exist. Later views can then update by difference.
    setView(CheckPanelView{});
    _restyle();
}

// Checks both lists because their lengths can differ while setView() is running: the new items are
// stored before the rows are adjusted. Gives null outside either.
WaiterCheckItemRow *WaiterCheckPanel::row(int index) const {
    if (index < 0 || index >= _view.items.size() || index >= _rows.size()) return nullptr;
    return _rows[index];
}

// The header texts and margins are redone only when their source fields change, or on the first
// call, when there is nothing to compare with. The close button, rows and footer are gone through
// every time and do their own comparing where needed.
void WaiterCheckPanel::setView(const CheckPanelView &view) {
    const bool first = !_hasView;
    // The new view is stored before the updates below because _updateRows(), _updateFooter() and
    // the pay handler read _view, not the argument.
    const CheckPanelView old = std::exchange(_view, view);
    _hasView = true;

    if (first || old.tableName != view.tableName) _title->setText(QStringLiteral("Note · ") + view.tableName);
    if (first || old.articleCount != view.articleCount || old.guestCount != view.guestCount)
        _subtitle->setText(articleText(view.articleCount, view.guestCount));
    if (first || old.compact != view.compact) {
        const int vertical = view.compact ? 6 : 10;
        _header->layout()->setContentsMargins(16, vertical, 12, vertical);
    }
    _close->setVisible(view.showCloseButton);

    _updateRows();
    _updateFooter(first);
}

// Matches the row widgets to the items by position, adding or removing at the end only. The list
// is given its entries again only if one appeared, left or changed its view; otherwise the
// placement stands.
void WaiterCheckPanel::_updateRows() {
    const bool hasEntries = !_view.items.isEmpty() || _view.billiard;
    _scroll->setVisible(hasEntries);
    _empty->setVisible(!hasEntries);

    bool entriesChanged = false;
    if (_view.billiard) {
        if (!_billiard) {
            _billiard = new WaiterBilliardCheckLine(_list);
            entriesChanged = true;
        }
        // The current time is passed at each update, so the billiard line is worked out afresh
        // even if the session itself did not change.
        _billiard->setView(
            WaiterBilliardCheckLine::View::from(*_view.billiard, _view.currencySymbol, ZelvoClock::now()));
        // isHidden() is used rather than visibility, which would also be false while the panel
        // itself is not on screen. A newly created line is hidden too and is shown here.
        if (_billiard->isHidden()) {
            _billiard->show();
            entriesChanged = true;
        }
    } else if (_billiard && !_billiard->isHidden()) {
        _billiard->hide();
        entriesChanged = true;
    }

    const int count = int(_view.items.size());
    for (int i = 0; i < count; ++i) {
        // Rows are appended in order, so i never goes past the size by more than this one step.
        if (i == _rows.size()) {
            auto *row = new WaiterCheckItemRow(_list);
            row->setObjectName(QStringLiteral("check_line_%1").arg(i));
            // Capturing the index is sound because a row never moves: when a middle item goes, the
            // rows after it take over the next items' views and the last row is dropped.
            connect(row, &WaiterCheckItemRow::increment, this, [this, i] { emit incrementItem(i); });
            connect(row, &WaiterCheckItemRow::decrement, this, [this, i] { emit decrementItem(i); });
            connect(row, &WaiterCheckItemRow::edit, this, [this, i] { emit editItem(i); });
            connect(row, &WaiterCheckItemRow::voidLine, this, [this, i] { emit voidItem(i); });
            connect(row, &WaiterCheckItemRow::comp, this, [this, i] { emit compItem(i); });
            _rows.append(row);
            entriesChanged = true;
        }
        WaiterCheckItemRow *row = _rows[i];
        WaiterCheckItemRowView rowView = WaiterCheckItemRowView::from(_view.items[i], _view.currencySymbol);
        // from() knows only the cart item, so this flag has to be set before the row compares
        // views; set later, a change of it would go unnoticed.
        rowView.correctionsAvailable = _view.correctionsAvailable;
        if (row->setView(rowView))
            entriesChanged = true;
        if (row->isHidden()) row->show();
    }
    // Rows past the note's end go on a later turn (this may run inside a
    // notification of the client).
    while (_rows.size() > count) {
        WaiterCheckItemRow *row = _rows.takeLast();
        row->hide();
        // The name is cleared because the widget lives on until the deferred deletion: a new row
        // made before then would otherwise share "check_line_3" with it in a lookup by name.
        row->setObjectName(QString());
        row->deleteLater();
        entriesChanged = true;
    }

    if (!entriesChanged) return;
    QList<QWidget *> entries;
    entries.reserve(count + 1);
    // The billiard line goes above all items. When there is none, its hidden widget is left out
    // and takes no space.
    if (_view.billiard) entries << _billiard;
    for (WaiterCheckItemRow *row : std::as_const(_rows)) entries << row;
    static_cast<CheckList *>(_list)->setEntries(std::move(entries));
}

// Texts and enabled states are set on every call; the layout is rebuilt only if density, held
// items or the pay button's presence changed.
void WaiterCheckPanel::_updateFooter(bool first) {
    const CheckPanelView &v = _view;
    const QString total = ZelvoCurrency::format(v.grandTotal, v.currencySymbol);
    _total->setText(total);
    _claim->setEnabled(!v.isSendingToKitchen);
    _send->setText(sendLabel(v.unsentImmediateCount, !v.items.isEmpty()));
    // Unsynced changes keep the button usable even with nothing left to send, so it can be pressed
    // while it reads "Tout envoyé en cuisine".
    _send->setEnabled(!v.isSendingToKitchen && (v.unsentImmediateCount > 0 || v.hasUnsyncedChanges));
    _send->setBusy(v.isSendingToKitchen);
    _pay->setText(v.dense ? QStringLiteral("Encaisser") : QStringLiteral("Encaisser · ") + total);
    // Paying is blocked both during a kitchen send and during a table action, whereas the actions
    // button is blocked only by the latter.
    _pay->setEnabled(v.paymentAvailable && !v.isSendingToKitchen && !v.isTableActionBusy);
    _actions->setText(v.dense ? QStringLiteral("Actions")
                              : QStringLiteral("Actions Table (Addition, Transfert, Libérer)"));
    _actions->setEnabled(v.tableActionsAvailable && !v.isTableActionBusy);
    const std::tuple<bool, bool, bool> arrangement{v.dense, v.hasHeldItems, payShown(v)};
    if (first || _arrangement != arrangement) {
        // Stored before the call, since _arrangeButtons() reads its three flags from here.
        _arrangement = arrangement;
        _arrangeButtons();
    }
}

void WaiterCheckPanel::_arrangeButtons() {
    const auto [dense, claimShown, payIsShown] = *_arrangement;
    // A widget accepts a new layout only once the old one is gone. Deleting it leaves the buttons
    // alive, as they are children of _buttons; on the first call there is nothing to delete.
    delete _buttons->layout();
    _claim->setVisible(claimShown);
    _pay->setVisible(payIsShown);
    if (dense) {
        auto *row = new QHBoxLayout(_buttons);
        row->setContentsMargins(0, 10, 0, 0);
        row->setSpacing(8);
        // The numbers are shares of the width: with all four buttons and 612 left after the gaps,
        // they get 102, 153, 204 and 153. A button that is not shown is left out, and the others
        // share its part.
        row->addWidget(_actions, 2);
        if (claimShown) row->addWidget(_claim, 3);
        row->addWidget(_send, 4);
        if (payIsShown) row->addWidget(_pay, 3);
        for (ZelvoButton *button : {_claim, static_cast<ZelvoButton *>(_send), _pay, _actions}) {
            // Heights and text sizes are set in both arrangements, because the buttons keep those
            // of the previous one.
            button->setFixedHeight(46);
            button->setTextPixelSize(14, QFont::Bold);
        }
        return;
    }
    auto *column = new QVBoxLayout(_buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (claimShown) {
        // The gap is added together with its button, so a hidden claim or pay button leaves no
        // empty band.
        column->addSpacing(10);
        column->addWidget(_claim);
    }
    column->addSpacing(10);
    column->addWidget(_send);
    if (payIsShown) {
        column->addSpacing(8);
        column->addWidget(_pay);
    }
    column->addSpacing(8);
    column->addWidget(_actions);
    _claim->setFixedHeight(48);
    _claim->setTextPixelSize(15, QFont::DemiBold);
    _send->setFixedHeight(56);
    _send->setTextPixelSize(16, QFont::Bold);
    _pay->setFixedHeight(50);
    _pay->setTextPixelSize(15, QFont::Bold);
    _actions->setFixedHeight(46);
    _actions->setTextPixelSize(13, QFont::DemiBold);
}

bool WaiterCheckPanel::event(QEvent *event) {
    // The event still goes on to QWidget after the colours are redone.
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterCheckPanel::_restyle() {
    // Starts from the current palette so that only the window colour changes; the panel's
    // automatic background fill uses it.
    QPalette own = palette();
    own.setColor(QPalette::Window, WaiterPalette::surface(this));
    setPalette(own);
    const QColor primary = WaiterPalette::inkPrimary(this);
    const QColor secondary = WaiterPalette::inkSecondary(this);
    const QColor muted = WaiterPalette::inkMuted(this);
    const QColor recessed = WaiterPalette::recessed(this);
    const QColor surface = WaiterPalette::surface(this);
    setInk(_title, primary);
    setInk(_subtitle, secondary);
    setInk(_emptyTitle, primary);
    setInk(_emptyHint, secondary);
    setInk(_totalLabel, secondary);
    setInk(_total, primary);
    _close->setColors(WaiterPalette::iconButton(this));
    // Claim, pay and actions share the recessed and muted tones at the end of their sets, so a new
    // button in this footer should take the same pair.
    _claim->setColors({surface, amber(), amber(), recessed, muted});
    _send->setColors(WaiterPalette::primaryButton(this));
    _pay->setColors({payGreen(), Qt::white, std::nullopt, recessed, muted});
    _actions->setColors({surface, primary, WaiterPalette::strongBorder(this), recessed, muted});
    update();
}
