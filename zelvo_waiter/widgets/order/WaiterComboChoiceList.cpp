/*
 * Lays out the chips of a long combo menu as plain rectangles and keeps real chip widgets just for
 * those near the visible part. setSlots measures the labels and builds the titles, _relayout turns
 * the widths into rectangles and a scroll range, and _materialise matches widgets to the
 * rectangles; a resize enters at _relayout and a scroll at _materialise. Chips move between
 * _chips, keyed by slot and choice, and _spare, a pool of hidden ones. A tap is reported through
 * choiceTapped without touching the picks, so the selected look changes when the owner calls
 * setPicks.
 */
#include "WaiterComboChoiceList.h"

#include "ZelvoMetrics.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterLabels.h"
#include "widgets/WaiterScrollBars.h"
#include "widgets/order/WaiterModifierChip.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kSidePadding = 0;
constexpr int kRightPadding = 8; // clear of the thin scroll bar
constexpr int kTopPadding = 16;
constexpr int kBottomPadding = 16;
constexpr int kTitleGap = 10;
constexpr int kSlotGap = 20;
constexpr int kChipGap = 8;
constexpr int kChipHeight = ZelvoMetrics::minControlHeight;

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

} // namespace

WaiterComboChoiceList::WaiterComboChoiceList(QString comboId, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _comboId(std::move(comboId)) {
    setObjectName(QStringLiteral("waiter_combo_slots"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

// The order of steps matters: widths are measured before _relayout reads them, and every chip goes
// back to the pool first, because _materialise would keep a chip whose key still exists together
// with its old label. _picks is left alone and is read by index against the new slots.
void WaiterComboChoiceList::setSlots(QList<Slot> slotList) {
    _slots = std::move(slotList);
    _advances.clear(); // the font may have changed since
    _widths.clear();
    _widths.reserve(_slots.size());
    for (const Slot &slot : std::as_const(_slots)) {
        QList<int> widths;
        widths.reserve(slot.choices.size());
        for (const Choice &choice : slot.choices)
            widths.append(WaiterModifierChip::widthForAdvance(_labelAdvance(choice.label), kChipHeight));
        _widths.append(widths);
    }
    qDeleteAll(_titles);
    _titles.clear();
    for (const Slot &slot : std::as_const(_slots)) {
        QLabel *title = WaiterLabels::plainLabel(viewport(), {}, slot.title);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ZelvoTypography::style(15, QFont::Bold).applyTo(title);
        _titles.append(title);
    }
    for (WaiterModifierChip *chip : std::as_const(_chips)) {
        chip->hide();
        _spare.append(chip);
    }
    _chips.clear();
    // _chips is empty at this point, so this inks the new titles and the scroll bar; chips get
    // their look in _materialise.
    _restyle();
    _relayout();
}

// Restyles the chips that exist now. A choice outside the band has no chip to update and reads
// _picks when it gets one. A slot without a pick yields -1, which matches no choice index.
void WaiterComboChoiceList::setPicks(const QHash<int, int> &picks) {
    if (picks == _picks) return;
    _picks = picks;
    for (auto it = _chips.cbegin(); it != _chips.cend(); ++it) {
        // Undoes _keyOf: the slot is in the high 32 bits and the choice in the low 32, so slot 2,
        // choice 5 is the key 0x200000005.
        const int slot = int(it.key() >> 32);
        const int choice = int(quint32(it.key()));
        _styleChip(it.value(), _picks.value(slot, -1) == choice);
    }
}

// Works in content coordinates, with 0 at the top of the whole list, and touches no widget. For a
// width of 300 the row runs from 0 to 292: chips of 120 and 100 land at x 0 and 128, and one of 90
// would start at 236 and end at 326, so it wraps to x 0 on the next line.
WaiterComboChoiceList::Layout WaiterComboChoiceList::_layoutFor(int width) const {
    Layout layout;
    const int left = kSidePadding;
    // Keeps a row at least one chip height wide, so that a very narrow viewport gives no negative
    // widths.
    const int right = std::max(left + kChipHeight, width - kRightPadding);
    int y = kTopPadding;
    const int titleHeight = _titles.isEmpty() ? 20 : _titles.first()->sizeHint().height();
    layout.titles.reserve(_slots.size());
    layout.chips.reserve(_slots.size());
    for (int s = 0; s < _slots.size(); ++s) {
        if (s > 0) y += kSlotGap;
        layout.titles.append(QRect(left, y, right - left, titleHeight));
        y += titleHeight + kTitleGap;
        QList<QRect> rects;
        const QList<int> &widths = _widths.at(s);
        rects.reserve(widths.size());
        int x = left;
        for (int w : widths) {
            // A label wider than the row is capped to it. The x > left test below keeps such a
            // chip on the line it starts, rather than leaving an empty line above it.
            const int chipWidth = std::min(w, right - left);
            if (x > left && x + chipWidth > right) {
                x = left;
                y += kChipHeight + kChipGap;
            }
            rects.append(QRect(x, y, chipWidth, kChipHeight));
            x += chipWidth + kChipGap;
        }
        // Adds the last line of chips, which the wrapping step has not counted. A slot without
        // choices takes up its title and gap alone.
        if (!widths.isEmpty()) y += kChipHeight;
        layout.chips.append(rects);
    }
    layout.height = y + kBottomPadding;
    return layout;
}

int WaiterComboChoiceList::contentHeightForWidth(int width) const { return _layoutFor(width).height; }

// The layout is stored before the range is set, since a smaller range can move the scroll value
// and so run _materialise through scrollContentsBy. The direct call at the end covers the case
// where the value stays put. Content of 1000 in a viewport of 600 gives a range of 0 to 400.
void WaiterComboChoiceList::_relayout() {
    _layout = _layoutFor(viewport()->width());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, _layout.height - viewport()->height()));
    _materialise();
}

qreal WaiterComboChoiceList::_labelAdvance(const QString &label) {
    // Shaping every label of a whole menu would cost more than the rest of
    // the picker; the characters' own advances, each measured once, give a
    // width at least as wide as the shaped text for nearly every font (kerning
    // and ligatures only narrow it), and 2 pixels cover the rest, so a chip
    // never elides its label for want of room it could have had.
    const QFontMetricsF metrics(WaiterModifierChip::labelFont());
    qreal advance = 2;
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar unit = label.at(i);
        // A surrogate pair is measured as one character; half of a pair on its own is measured by
        // itself.
        const bool pair = unit.isHighSurrogate() && i + 1 < label.size() && label.at(i + 1).isLowSurrogate();
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(unit, label.at(i + 1)) : unit.unicode();
        auto found = _advances.constFind(codePoint);
        if (found == _advances.cend())
            found = _advances.insert(codePoint, metrics.horizontalAdvance(label.mid(i, pair ? 2 : 1)));
        advance += *found;
        if (pair) ++i;
    }
    return advance;
}

WaiterModifierChip *WaiterComboChoiceList::_takeSpare() {
    if (!_spare.isEmpty()) return _spare.takeLast();
    auto *chip = new WaiterModifierChip(viewport());
    chip->setChipHeight(kChipHeight);
    // A pooled chip serves different choices over time, so its key is looked up at the click
    // instead of being captured here. The return right after the signal matters: a receiver that
    // calls setSlots would invalidate the iterator.
    connect(chip, &QAbstractButton::clicked, this, [this, chip] {
        for (auto it = _chips.cbegin(); it != _chips.cend(); ++it) {
            if (it.value() != chip) continue;
            emit choiceTapped(int(it.key() >> 32), int(quint32(it.key())));
            return;
        }
    });
    return chip;
}

// Chips still in the band are carried over first, the others go to the pool, and the gaps are
// filled last, so a chip that leaves at the top can serve at the bottom in the same pass.
void WaiterComboChoiceList::_materialise() {
    const int offset = verticalScrollBar()->value();
    const int page = std::max(1, viewport()->height());
    // A screen either side, so that a short scroll finds its chips made.
    const int bandTop = offset - page;
    // With an offset of 600 and a page of 400 the band runs from 200 to 1400.
    const int bandBottom = offset + 2 * page;

    for (int s = 0; s < _titles.size(); ++s) {
        _titles.at(s)->setGeometry(_layout.titles.value(s).translated(0, -offset));
        _titles.at(s)->show();
    }

    QHash<quint64, WaiterModifierChip *> previous;
    previous.swap(_chips);
    QList<quint64> needing;
    for (int s = 0; s < _layout.chips.size(); ++s) {
        const QList<QRect> &rects = _layout.chips.at(s);
        for (int c = 0; c < rects.size(); ++c) {
            const QRect &r = rects.at(c);
            if (r.bottom() < bandTop) continue;
            // Tops do not decrease within a slot, so the rest of this slot lies below the band
            // too. Later slots are still visited.
            if (r.top() > bandBottom) break;
            const quint64 key = _keyOf(s, c);
            if (WaiterModifierChip *chip = previous.take(key))
                _chips.insert(key, chip);
            else
                needing.append(key);
        }
    }
    for (WaiterModifierChip *chip : std::as_const(previous)) {
        chip->hide();
        _spare.append(chip);
    }
    for (const quint64 key : std::as_const(needing)) {
        const int s = int(key >> 32);
        const int c = int(quint32(key));
        WaiterModifierChip *chip = _takeSpare();
        const Choice &choice = _slots.at(s).choices.at(c);
        chip->setObjectName(
            QStringLiteral("waiter_combo_opt_%1_%2_%3").arg(_comboId).arg(s).arg(choice.productId));
        chip->setLabel(choice.label);
        _styleChip(chip, _picks.value(s, -1) == c);
        _chips.insert(key, chip);
    }
    // Enough spare chips for a scroll of a screen; a larger pile only holds memory.
    const qsizetype keep = std::max<qsizetype>(48, _chips.size() / 2);
    while (_spare.size() > keep) _spare.takeLast()->deleteLater();
    // Kept chips move as well as new ones, because positions are relative to the viewport. Showing
    // comes after placing, so a pooled chip does not appear at its former place.
    for (auto it = _chips.cbegin(); it != _chips.cend(); ++it) {
        const QRect r = _layout.chips.at(int(it.key() >> 32)).at(int(quint32(it.key())));
        it.value()->setGeometry(r.translated(0, -offset));
        if (it.value()->isHidden()) it.value()->show();
    }
}

WaiterModifierChip *WaiterComboChoiceList::chipFor(int slot, int choice) const {
    return _chips.value(_keyOf(slot, choice));
}

// Moves no further than needed and does nothing if the chip is fully in view. With a viewport of
// 400 at offset 300, a chip whose bottom is at 900 gives 900 + 16 - 400 = 516. The value change
// runs _materialise, so chipFor can find the chip afterwards.
void WaiterComboChoiceList::scrollToChoice(int slot, int choice) {
    if (slot < 0 || slot >= _layout.chips.size() || choice < 0 || choice >= _layout.chips.at(slot).size())
        return;
    const QRect r = _layout.chips.at(slot).at(choice);
    QScrollBar *bar = verticalScrollBar();
    if (r.top() < bar->value())
        bar->setValue(r.top() - kTitleGap);
    else if (r.bottom() > bar->value() + viewport()->height())
        bar->setValue(r.bottom() + kBottomPadding - viewport()->height());
}

void WaiterComboChoiceList::_styleChip(WaiterModifierChip *chip, bool selected) const {
    const QColor accent = WaiterPalette::accent(this);
    chip->setSelected(selected);
    chip->setLook(selected ? WaiterModifierChip::Look{withAlpha(accent, 0.16), accent, accent, accent, 1.4}
                           : WaiterModifierChip::Look{
                                 WaiterPalette::recessed(this), WaiterPalette::border(this),
                                 WaiterPalette::inkPrimary(this), WaiterPalette::inkPrimary(this), 1});
}

void WaiterComboChoiceList::_restyle() {
    const QString bars = WaiterScrollBars::sheetStyle(WaiterPalette::strongBorder(this));
    // Setting a style sheet makes Qt polish the widget again, so an unchanged one is skipped.
    if (verticalScrollBar()->styleSheet() != bars) verticalScrollBar()->setStyleSheet(bars);
    for (QLabel *title : std::as_const(_titles)) WaiterLabels::setInk(title, WaiterPalette::inkPrimary(this));
    for (auto it = _chips.cbegin(); it != _chips.cend(); ++it)
        _styleChip(it.value(), _picks.value(int(it.key() >> 32), -1) == int(quint32(it.key())));
}

bool WaiterComboChoiceList::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QAbstractScrollArea::event(event);
}

// Qt also delivers the viewport's own resize here, so the lines wrap again when the scroll bar
// appears and takes some width.
void WaiterComboChoiceList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    _relayout();
}

// The deltas are ignored because _materialise places everything from the bar's current value,
// which leaves no rounding or drift to build up.
void WaiterComboChoiceList::scrollContentsBy(int, int) { _materialise(); }
