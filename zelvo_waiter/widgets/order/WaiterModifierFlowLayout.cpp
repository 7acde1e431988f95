/*
 * Lays items out from left to right in rows, starting a new row when the next one does not fit. A
 * single walk in _place returns the total height, margins included, and also moves the items when
 * asked to, so measuring and placing break rows alike.
 */
#include "WaiterModifierFlowLayout.h"

#include <QWidget>

WaiterModifierFlowLayout::WaiterModifierFlowLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , _gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items: takeAt hands each one over for deletion, and its null on an empty
// list ends the loop.
WaiterModifierFlowLayout::~WaiterModifierFlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void WaiterModifierFlowLayout::addItem(QLayoutItem *item) { _items.append(item); }

QLayoutItem *WaiterModifierFlowLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

QSize WaiterModifierFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : _items) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WaiterModifierFlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    _place(rect, true);
}

int WaiterModifierFlowLayout::_place(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        const int w = qMax(1, qMin(hint.width(), area.width()));
        // The first item of a row never wraps, so a wide one leaves no empty row. In 100 with gap
        // 8, two items of 50 reach 58 + 50 = 108, and the second wraps.
        if (x > area.x() && x + w > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(w, hint.height())));
        x += w + _gap;
        rowHeight = qMax(rowHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    return y + rowHeight - area.y() + m.top() + m.bottom();
}
