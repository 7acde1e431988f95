/*
 * Wraps items into rows filled from the right edge. One routine, _place(), both measures and
 * places: heightForWidth() runs it without applying and setGeometry() runs it on the final
 * rectangle, so both use the same row breaks. Items that report themselves empty take no room and
 * no gap. The layout owns its items until takeAt() hands one out.
 */
#include "RightAlignedWrapLayout.h"

#include <QWidget>

RightAlignedWrapLayout::RightAlignedWrapLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , _gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

RightAlignedWrapLayout::~RightAlignedWrapLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void RightAlignedWrapLayout::addItem(QLayoutItem *item) { _items.append(item); }

QLayoutItem *RightAlignedWrapLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

// The widest and tallest single item, not a sum, because wrapping can go down to one item per row.
QSize RightAlignedWrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : _items) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    return size;
}

QSize RightAlignedWrapLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty()) continue;
        width += (width > 0 ? _gap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    return {width, height};
}

void RightAlignedWrapLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    _place(rect, true);
}

int RightAlignedWrapLayout::_place(const QRect &rect, bool apply) const {
    // Rows first (item indexes), then each row placed from its right end.
    QList<QList<QLayoutItem *>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty()) continue;
        const int width = qMin(item->sizeHint().width(), rect.width());
        // With a gap of 10 and a width of 200, items of 100, 80 and 60 give 100 + 10 + 80 = 190,
        // then 190 + 10 + 60 = 260 opens a second row. An empty row takes its first item without
        // this test.
        if (!rows.last().isEmpty() && rowWidth + _gap + width > rect.width()) {
            rows.append(QList<QLayoutItem *>());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : _gap) + width;
        rows.last().append(item);
    }
    int y = rect.top();
    bool first = true;
    for (const QList<QLayoutItem *> &row : std::as_const(rows)) {
        if (row.isEmpty()) continue;
        if (!first) y += _gap;
        first = false;
        int height = 0;
        for (const QLayoutItem *item : row) height = qMax(height, item->sizeHint().height());
        if (apply) {
            // QRect::right() is left + width - 1, so one more gives the outer edge.
            int x = rect.right() + 1;
            for (auto it = row.crbegin(); it != row.crend(); ++it) {
                const int width = qMin((*it)->sizeHint().width(), rect.width());
                x -= width;
                (*it)->setGeometry(QRect(x, y, width, height));
                x -= _gap;
            }
        }
        y += height;
    }
    return y - rect.top();
}
