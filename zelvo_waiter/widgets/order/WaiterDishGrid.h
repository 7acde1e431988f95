#pragma once

#include "widgets/order/WaiterDishCardView.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

#include <functional>

class WaiterDishCard;

// The menu's dish grid, virtualised: it lays out cells for every dish shown
// (2, 3 or 4 columns by width, one cell height for all, 10 apart) but keeps
// card widgets only for the rows on screen plus one row either side. A card
// stays with its dish while that dish stays in the band, so an unchanged card
// is only moved; cards that leave the band are kept aside, keyless, for the
// next dishes. Views are asked for the cells in the band only, never for the
// whole catalogue.
//
// Normal mode: the grid scrolls by itself. Compact mode: it takes its full
// height inside an outer scroll, which tells it the band on screen.
class WaiterDishGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int sidePadding = 12;
    static constexpr int topPadding = 4;
    static constexpr int bottomPadding = 16;

    // What the grid shows: the product ids in cell order, and the view of the
    // dish in a cell, asked only for the cells in the band.
    struct Cells {
        QList<qint64> ids;
        std::function<WaiterDishCardView(int cell)> view;
    };

    explicit WaiterDishGrid(QWidget *parent = nullptr);

    // Shows these cells; keeps the scroll position when possible.
    void setCells(Cells cells);
    // Asks the views of the cards in the band again; returns how many changed
    // (and were repainted).
    int refreshViews();

    // The user's text scale (clamped to 1 .. 1.4 for the cells).
    void setTextScale(double scale);
    void setCompact(bool compact);
    bool isCompact() const { return _compact; }
    // Compact mode: the band of the grid on screen, in the grid's coordinates.
    void setVisibleBand(int top, int height);

    // The height of all rows, paddings included, at the grid's width.
    int contentHeight() const;
    int columnCount() const;
    double cellHeight() const;
    // Null when the dish has no card (not shown, or outside the band).
    WaiterDishCard *cardFor(qint64 productId) const { return _cards.value(productId); }
    QList<qint64> shownProductIds() const { return _cells.ids; }
    int materialisedCount() const { return int(_cards.size()); }
    // The geometry of a cell in the grid's content (scrolling ignored).
    QRect cellRect(int cell) const;
    // Normal mode: scrolls so that the cell's row is on screen.
    void scrollToCell(int cell);
    void scrollToTop();

signals:
    void productTapped(qint64 productId);
    void optionsTapped(qint64 productId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void _relayout();
    void _materialise();
    WaiterDishCard *_takeSpare();
    int _rowCount() const;
    double _rowPitch() const;

    Cells _cells;
    QHash<qint64, WaiterDishCard *> _cards;
    QList<WaiterDishCard *> _spare;
    double _textScale = 1.0;
    bool _compact = false;
    int _bandTop = 0;
    int _bandHeight = -1; // none yet: the whole grid
    // The cells that have cards.
    int _firstCell = 0;
    int _endCell = 0;
};
