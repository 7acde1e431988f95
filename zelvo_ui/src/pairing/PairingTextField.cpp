/*
 * Draws the rounded box of a pairing text field itself and leaves text, cursor and selection to
 * QLineEdit.
 */
#include "PairingTextField.h"

#include "PairingStyle.h"

#include <QPainter>
#include <QPainterPath>

using namespace pairingstyle;

PairingTextField::PairingTextField(QWidget *parent)
    : QLineEdit(parent) {
    setFrame(false);
    setLayoutDirection(Qt::LeftToRight);
    setMinimumHeight(48);
    setTextMargins(12, 0, 12, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette p = palette();
    // A filled Base would let the line edit paint over the rounded box.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::PlaceholderText, faded(muted, 0.7));
    p.setColor(QPalette::Highlight, faded(accent, 0.6));
    p.setColor(QPalette::HighlightedText, ink);
    setPalette(p);
    setTextSize(15);
}

void PairingTextField::setTextSize(qreal pixelSize, QFont::Weight weight, qreal letterSpacing) {
    setFont(ZelvoTypography::tabularFigures(ink, pixelSize,
                                            {.fontWeight = weight, .letterSpacing = letterSpacing})
                .font());
}

void PairingTextField::paintEvent(QPaintEvent *event) {
    {
        // This painter must end before the base class paints the same widget, hence the inner
        // block.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = hasFocus();
        const qreal width = focused ? _focusBorder : 1.0;
        // Half the pen lies outside the path, so a border of 1.6 is inset by 0.8 to stay whole.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        p.fillPath(path, isEnabled() ? field : faded(field, 0.6));
        p.setPen(QPen(focused ? accent : line, width));
        p.drawPath(path);
    }
    QLineEdit::paintEvent(event);
}
