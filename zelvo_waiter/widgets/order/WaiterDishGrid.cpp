/*
 * Maps cells to rectangles in the content and gives card widgets to those near the visible band.
 * New cells, a new text scale, a mode switch or a resize go through _relayout, which sets the
 * fixed height or the scroll range and ends in _materialise; scrolling and a moved outer band go
 * to _materialise directly. That method shares out the cards by product id, places and fills them,
 * and records the cell range that refreshViews later walks without touching the layout.
 */
#include "WaiterDishGrid.h"

#include "rules/WaiterCatalogueRules.h"
#include "widgets/order/WaiterDishCard.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using WaiterCatalogueRules::gridSpacing;

WaiterDishGrid::WaiterDishGrid(QWidget *parent)
    : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("waiter_dish_grid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

void WaiterDishGrid::setCells(Cells cells) {
    _cells = std::move(cells);
    _relayout();
}

int WaiterDishGrid::refreshViews() {
    if (!_cells.view) return 0;
    int changed = 0;
    QSet<qint64> seen;
    for (int cell = _firstCell; cell < _endCell && cell < _cells.ids.size(); ++cell) {
        const qint64 id = _cells.ids.at(cell);
        // A repeated id shares one card, filled from its first cell in the band; asking for a
        // later cell's view would overwrite it.
        if (seen.contains(id)) continue;
        seen.insert(id);
        WaiterDishCard *card = _cards.value(id);
        if (card && card->setView(_cells.view(cell))) ++changed;
    }
    return changed;
}

void WaiterDishGrid::setTextScale(double scale) {
    // NaN compares unequal to everything, so it would pass the next check and spread into the cell
    // heights; it falls back to 1.
    if (!std::isfinite(scale)) scale = 1.0;
    if (qFuzzyCompare(scale, _textScale)) return;
    _textScale = scale;
    _relayout();
}

void WaiterDishGrid::setCompact(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    // A band from an earlier compact spell no longer holds; -1 makes _materialise use the window's
    // height until setVisibleBand is called. Call that after the switch, since a band given before
    // it is dropped here.
    _bandTop = 0;
    _bandHeight = -1;
    if (compact) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalScrollBar()->setValue(0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Compact mode pins the height with setFixedHeight, so both limits must be lifted or the
        // grid could not follow its layout again.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    _relayout();
}

void WaiterDishGrid::setVisibleBand(int top, int height) {
    if (top == _bandTop && height == _bandHeight) return;
    _bandTop = top;
    _bandHeight = height;
    if (_compact) _materialise();
}

// Counted from the grid's full width, not the viewport's, so a scroll bar that appears cannot
// change the columns, and with them the content height that decides whether the bar is needed.
int WaiterDishGrid::columnCount() const { return WaiterCatalogueRules::gridColumnsFor(width()); }

double WaiterDishGrid::cellHeight() const { return WaiterCatalogueRules::gridCellHeightFor(_textScale); }

double WaiterDishGrid::_rowPitch() const { return cellHeight() + gridSpacing; }

int WaiterDishGrid::_rowCount() const {
    const int columns = columnCount();
    // Rounds up so that a part-filled last row counts: 7 dishes in 3 columns give (7 + 2) / 3 = 3
    // rows.
    return int((_cells.ids.size() + columns - 1) / columns);
}

int WaiterDishGrid::contentHeight() const {
    const int rows = _rowCount();
    if (rows == 0) return topPadding + bottomPadding;
    return int(std::ceil(topPadding + rows * cellHeight() + (rows - 1) * gridSpacing + bottomPadding));
}

QRect WaiterDishGrid::cellRect(int cell) const {
    const int columns = columnCount();
    const int row = cell / columns;
    const int column = cell % columns;
    const double cellWidth =
        std::max(0.0, (viewport()->width() - 2.0 * sidePadding - (columns - 1) * gridSpacing) / columns);
    const double left = sidePadding + column * (cellWidth + gridSpacing);
    // Both edges are rounded, not the width, so rounding errors do not add up across a row. Three
    // columns in a 400 px viewport are 118.67 wide: the cells run 12 to 131, 141 to 259 and 269 to
    // 388, which leaves exactly the side padding of 12.
    const int x = int(std::round(left));
    const int right = int(std::round(left + cellWidth));
    const int y = int(std::round(topPadding + row * _rowPitch()));
    return QRect(x, y, right - x, int(std::round(cellHeight())));
}

void WaiterDishGrid::scrollToCell(int cell) {
    if (_compact || cell < 0 || cell >= _cells.ids.size()) return;
    const QRect box = cellRect(cell);
    QScrollBar *bar = verticalScrollBar();
    // The bar's value is the content y at the viewport's top, so it compares directly with the
    // cell's box. A row already wholly on screen leaves the scroll alone.
    if (box.top() < bar->value()) {
        bar->setValue(box.top() - topPadding);
    } else if (box.bottom() > bar->value() + viewport()->height()) {
        bar->setValue(box.bottom() + bottomPadding - viewport()->height());
    }
}

void WaiterDishGrid::scrollToTop() { verticalScrollBar()->setValue(0); }

void WaiterDishGrid::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    _relayout();
}

void WaiterDishGrid::scrollContentsBy(int, int) { _materialise(); }

void WaiterDishGrid::wheelEvent(QWheelEvent *event) {
    // Compact: the outer scroll moves the grid.
    if (_compact) {
        event->ignore();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void WaiterDishGrid::_relayout() {
    const int content = contentHeight();
    if (_compact) {
        if (minimumHeight() != content || maximumHeight() != content) setFixedHeight(content);
        verticalScrollBar()->setRange(0, 0);
    } else {
        QScrollBar *bar = verticalScrollBar();
        bar->setPageStep(viewport()->height());
        // A shorter range can pull the value back, which already runs _materialise through
        // scrollContentsBy; the call at the end serves the cases where the value does not move.
        bar->setRange(0, std::max(0, content - viewport()->height()));
    }
    _materialise();
}

WaiterDishCard *WaiterDishGrid::_takeSpare() {
    if (!_spare.isEmpty()) return _spare.takeLast();
    auto *card = new WaiterDishCard(viewport());
    // Connected once, at creation: a reused card keeps its connections, and connecting it again
    // would report each tap twice.
    connect(card, &WaiterDishCard::tapped, this, &WaiterDishGrid::productTapped);
    connect(card, &WaiterDishCard::optionsTapped, this, &WaiterDishGrid::optionsTapped);
    return card;
}

void WaiterDishGrid::_materialise() {
    const int count = int(_cells.ids.size());
    const int offset = _compact ? 0 : verticalScrollBar()->value();
    const int bandTop = _compact ? _bandTop : offset;
    // Compact, until the outer scroll tells: as much as the window shows.
    const int bandHeight =
        _compact ? (_bandHeight < 0 ? window()->height() : _bandHeight) : viewport()->height();
    const int columns = columnCount();
    const double pitch = _rowPitch();
    int firstCell = 0;
    int endCell = 0;
    if (count > 0 && bandHeight > 0 && _cells.view) {
        const int lastRow = _rowCount() - 1;
        // One row is added on either side, and endRow is exclusive. With a pitch of 200, a band
        // from 450 of height 600 touches rows 2 to 5: firstRow is 2 - 1 = 1 and endRow 5 + 2 = 7,
        // so rows 1 to 6 get cards.
        const int firstRow = std::clamp(int(std::floor((bandTop - topPadding) / pitch)) - 1, 0, lastRow);
        const int endRow = std::clamp(int(std::floor((bandTop + bandHeight - topPadding) / pitch)) + 2,
                                      firstRow, lastRow + 1);
        firstCell = firstRow * columns;
        endCell = std::min(count, endRow * columns);
    }

    // Cards whose dish stays in the band keep it; the others are set aside.
    QHash<qint64, WaiterDishCard *> previous;
    previous.swap(_cards);
    QList<int> needing;
    for (int cell = firstCell; cell < endCell; ++cell) {
        const qint64 id = _cells.ids.at(cell);
        if (_cards.contains(id)) continue; // one card per id; the first cell wins
        if (WaiterDishCard *card = previous.take(id)) {
            _cards.insert(id, card);
        } else {
            // The null entry reserves the id, so a second cell with it is skipped above. The card
            // itself comes only after the leftovers are set aside, which lets cards that just left
            // the band serve the dishes entering it.
            _cards.insert(id, nullptr);
            needing.append(cell);
        }
    }
    for (WaiterDishCard *card : std::as_const(previous)) {
        card->hide();
        card->clear();
        _spare.append(card);
    }
    for (int cell : std::as_const(needing)) _cards[_cells.ids.at(cell)] = _takeSpare();
    // Enough spare cards for a band of the other mode or a row change; a
    // larger pile would only hold memory.
    const qsizetype keep = std::max<qsizetype>(24, _cards.size());
    while (_spare.size() > keep) _spare.takeLast()->deleteLater();

    const double scale = std::clamp(_textScale, 1.0, 1.4);
    QSet<qint64> placed;
    placed.reserve(endCell - firstCell);
    for (int cell = firstCell; cell < endCell; ++cell) {
        const qint64 id = _cells.ids.at(cell);
        if (placed.contains(id)) continue;
        placed.insert(id);
        WaiterDishCard *card = _cards.value(id);
        card->setTextScale(scale);
        card->setGeometry(cellRect(cell).translated(0, -offset));
        card->setView(_cells.view(cell));
        if (card->isHidden()) card->show();
    }
    _firstCell = firstCell;
    _endCell = endCell;
}
