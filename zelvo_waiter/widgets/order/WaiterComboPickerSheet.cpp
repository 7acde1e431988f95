/*
 * Builds the sheet in which a set menu is composed and hands back the chosen products. A tap goes
 * from the choice list through _pick into _selection, and _refresh then pushes the picks and the
 * confirm state back to the widgets, so _selection is the one place that knows what is chosen.
 * show wraps this in a coroutine that waits for the result _confirm finishes with.
 */
#include "WaiterComboPickerSheet.h"

#include "ZelvoButton.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/WaiterDivider.h"
#include "widgets/WaiterLabels.h"
#include "widgets/WaiterTwoLineTitle.h"
#include "widgets/order/WaiterComboChoiceList.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

using WaiterLabels::setInk;

namespace {

// Both values are used to build the column and again in heightForWidth; the two have to agree or
// the sheet asks for the wrong height.
constexpr int kConfirmHeight = 52;
constexpr int kFooterGap = 12;

// The header row: its title wraps over two lines, but it reports no height
// for a width, so that the sheet's layout has none either and the frame
// gives the choices the height left, where they scroll (and stay virtual).
class HeaderRow : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return false; }
};

// Keeps slots and products in their given order, since the list reports taps by index and
// _selection.pick takes those same indexes. A required slot named "Dessert" becomes "Dessert *".
// If offered has fewer entries than the menu has slots, value(s) gives an empty list and the slot
// shows its title alone.
QList<WaiterComboChoiceList::Slot> slotsOf(const ComboMenu &combo, const QList<QList<Product>> &offered) {
    QList<WaiterComboChoiceList::Slot> out;
    const QList<ComboSlot> &comboSlots = combo.comboSlots();
    out.reserve(comboSlots.size());
    for (int s = 0; s < comboSlots.size(); ++s) {
        WaiterComboChoiceList::Slot slot;
        slot.title =
            comboSlots.at(s).name() + (comboSlots.at(s).isRequired() ? QStringLiteral(" *") : QString());
        const QList<Product> products = offered.value(s);
        slot.choices.reserve(products.size());
        for (const Product &product : products) slot.choices.append({product.id(), product.label()});
        out.append(std::move(slot));
    }
    return out;
}

} // namespace

WaiterComboPickerSheet::WaiterComboPickerSheet(ComboMenu combo, QList<QList<Product>> offered,
                                               QString currencySymbol, QWidget *parent)
    : ZelvoOverlay(parent)
    , _selection(std::move(combo), std::move(offered))
    , _currencySymbol(std::move(currencySymbol)) {
    setObjectName(QStringLiteral("waiter_combo_picker"));
    setSheetHeightLimit(heightFraction, 200);
    // Read back from _selection because the combo argument has been moved from by now.
    const ComboMenu &menu = _selection.combo();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(0);

    auto *headerRow = new HeaderRow(this);
    auto *header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 12);
    header->setSpacing(12);
    _title = new WaiterTwoLineTitle(menu.name(), headerRow);
    _title->setObjectName(QStringLiteral("waiter_combo_title"));
    ZelvoTypography::style(18, QFont::Bold).applyTo(_title);
    // Room for two lines and 2 pixels of slack: a line spacing of 22 gives 46. The header's height
    // is computed from this maximum, here and in heightForWidth, so it is the same for a short
    // name and a long one.
    _title->setMaximumHeight(2 * QFontMetrics(_title->font()).lineSpacing() + 2);
    header->addWidget(_title, 1, Qt::AlignVCenter);
    _price = WaiterLabels::plainLabel(headerRow, QStringLiteral("waiter_combo_price_text"),
                                      ZelvoCurrency::format(menu.priceTtc(), _currencySymbol));
    ZelvoPalette::tabularFigures(QFont::Bold, 17).applyTo(_price);
    header->addWidget(_price, 0, Qt::AlignVCenter);
    // The 12 is the header layout's bottom margin. A title of 46 beside a price of 21 gives 58.
    headerRow->setMinimumHeight(qMax(_title->maximumHeight(), _price->sizeHint().height()) + 12);
    column->addWidget(headerRow);

    _divider = new WaiterDivider(this);
    column->addWidget(_divider);

    _list = new WaiterComboChoiceList(menu.id(), this);
    _list->setSlots(slotsOf(menu, _selection.offered()));
    connect(_list, &WaiterComboChoiceList::choiceTapped, this, &WaiterComboPickerSheet::_pick);
    // The list has the only stretch in the column, so it absorbs the height left when the sheet is
    // shorter than its content.
    column->addWidget(_list, 1);

    column->addSpacing(kFooterGap);
    _confirmButton = new ZelvoButton(QStringLiteral("Ajouter la formule · ") +
                                         ZelvoCurrency::format(menu.priceTtc(), _currencySymbol),
                                     this);
    _confirmButton->setObjectName(QStringLiteral("waiter_combo_confirm_btn"));
    _confirmButton->setZelvoIcon(ZelvoIcon::shoppingCart, 20);
    _confirmButton->setFixedHeight(kConfirmHeight);
    _confirmButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _confirmButton->setTextPixelSize(16, QFont::Bold);
    connect(_confirmButton, &QAbstractButton::clicked, this, &WaiterComboPickerSheet::_confirm);
    column->addWidget(_confirmButton);
    // Comes last because it uses the title, price, divider, list and button made above.
    _refresh();
}

QCoro::Task<std::optional<QList<Product>>> WaiterComboPickerSheet::show(ZelvoOverlayHost *host,
                                                                        ComboMenu combo,
                                                                        QList<QList<Product>> offered,
                                                                        QString currencySymbol) {
    // Without a host the sheet is not even created, and the caller gets the same empty result as
    // for a sheet closed without confirming.
    if (!host) co_return std::nullopt;
    auto *sheet = new WaiterComboPickerSheet(std::move(combo), std::move(offered), std::move(currencySymbol));
    QCoro::Task<std::optional<QList<Product>>> pending = host->showSheet<QList<Product>>(sheet);
    std::optional<QList<Product>> chosen = co_await pending;
    co_return chosen;
}

// A pick that _selection reports as no change leaves the widgets alone.
void WaiterComboPickerSheet::_pick(int slot, int choice) {
    if (_selection.pick(slot, choice)) _refresh();
}

void WaiterComboPickerSheet::_confirm() {
    // The button's disabled state is not relied on, as this method can also be called directly.
    // The isFinished test stops a second tap from finishing the sheet twice.
    if (!_selection.canConfirm() || isFinished()) return;
    finish<QList<Product>>(_selection.chosen());
}

// Adds up the column by hand, as the header reports no height for a width. With a header of 58, a
// divider of 1 and choices of 500 the sum is 4 + 58 + 1 + 500 + 12 + 52 + 16 = 643. The choices
// are measured at the width inside the margins, 360 for a sheet of 400.
int WaiterComboPickerSheet::heightForWidth(int width) const {
    const QMargins m = layout()->contentsMargins();
    const int inner = qMax(0, width - m.left() - m.right());
    const int header = qMax(_title->maximumHeight(), _price->sizeHint().height()) + 12;
    return m.top() + header + _divider->height() + _list->contentHeightForWidth(inner) + kFooterGap +
           kConfirmHeight + m.bottom();
}

bool WaiterComboPickerSheet::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _refresh();
    return ZelvoOverlay::event(event);
}

// Can run at any time, after a pick or a theme change, since it derives everything from _selection
// and the palette. setPicks returns early when the picks are the same, so a theme change leaves
// recolouring the chips to the list itself.
void WaiterComboPickerSheet::_refresh() {
    const QColor accent = WaiterPalette::accent(this);
    setInk(_title, WaiterPalette::inkPrimary(this));
    setInk(_price, accent);
    _divider->update();
    _list->setPicks(_selection.pickedIndexes());
    _confirmButton->setEnabled(_selection.canConfirm());
    _confirmButton->setColors({accent, WaiterPalette::accentInk(this), std::nullopt,
                               WaiterPalette::recessed(this), WaiterPalette::inkMuted(this)});
}
