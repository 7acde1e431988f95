/*
 * Looks its colour up on each paint, so a repaint after a theme change is enough to recolour it.
 */
#include "WaiterDivider.h"

#include "theme/WaiterPalette.h"

#include <QPainter>

WaiterDivider::WaiterDivider(QWidget *parent)
    : QWidget(parent) {
    setFixedHeight(1);
}

void WaiterDivider::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), WaiterPalette::border(this));
}
