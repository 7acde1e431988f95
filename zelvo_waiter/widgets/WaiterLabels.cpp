/*
 * Creates labels fixed to plain text and inks widgets through their palette.
 */
#include "WaiterLabels.h"

#include <QPalette>

namespace WaiterLabels {

QLabel *plainLabel(QWidget *parent, const QString &key, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // The key becomes the object name, by which the label can be found; an empty key leaves it
    // unnamed.
    if (!key.isEmpty()) label->setObjectName(key);
    return label;
}

void setInk(QWidget *widget, const QColor &ink) {
    if (!widget) return;
    // Edits a copy of the current palette, so the widget's other colour roles are kept.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, ink);
    widget->setPalette(p);
}

} // namespace WaiterLabels
