/*
 * Arranges items in wrapping rows. One routine, _place, both measures and positions: it groups the
 * items into rows and adds up the row heights, and sets geometry only when asked, so the reported
 * height and the real layout follow the same rules. Items that report themselves empty, such as
 * hidden widgets, take no room and no gap.
 */
#include "ZelvoFlowLayout.h"

#include <QWidget>

ZelvoFlowLayout::ZelvoFlowLayout(int spacing, RowAlignment alignment, QWidget *parent)
    : QLayout(parent)
    , _gap(spacing)
    , _alignment(alignment) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items until takeAt hands them out; the loop ends when takeAt returns null on
// the empty list.
ZelvoFlowLayout::~ZelvoFlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void ZelvoFlowLayout::addItem(QLayoutItem *item) { _items.append(item); }

QLayoutItem *ZelvoFlowLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

// The widest single item sets the minimum width, since every item can have a row to itself.
QSize ZelvoFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : _items) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ZelvoFlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty()) continue;
        width += (width > 0 ? _gap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width, height) + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ZelvoFlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    _place(rect, true);
}

int ZelvoFlowLayout::_place(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // The rows first, then each placed from its own side.
    QList<QList<QLayoutItem *>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty()) continue;
        const int width = qMax(1, qMin(item->sizeHint().width(), area.width()));
        // With a width of 100 and a gap of 8, items of 40 and 50 share a row (98), and one of 30
        // wraps (136). A row's first item is never wrapped, so no row is left empty behind it.
        if (!rows.last().isEmpty() && rowWidth + _gap + width > area.width()) {
            rows.append(QList<QLayoutItem *>());
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : _gap) + width;
        rows.last().append(item);
    }
    int y = area.y();
    bool first = true;
    for (const QList<QLayoutItem *> &row : std::as_const(rows)) {
        if (row.isEmpty()) continue;
        if (!first) y += _gap;
        first = false;
        int height = 0;
        // Starts one gap below zero because each item adds a gap before itself: -8 + 48 + 58 = 98.
        int width = -_gap;
        for (const QLayoutItem *item : row) {
            height = qMax(height, item->sizeHint().height());
            width += _gap + qMax(1, qMin(item->sizeHint().width(), area.width()));
        }
        if (apply) {
            // A right-aligned row starts at whatever is left over, here 100 - 98 = 2 from the left
            // edge.
            int x = _alignment == RowAlignment::left ? area.x() : area.x() + area.width() - width;
            for (QLayoutItem *item : row) {
                const QSize hint = item->sizeHint();
                const int itemWidth = qMax(1, qMin(hint.width(), area.width()));
                item->setGeometry(QRect(x, y, itemWidth, hint.height()));
                x += itemWidth + _gap;
            }
        }
        y += height;
    }
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}
