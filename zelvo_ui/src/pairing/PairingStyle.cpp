/*
 * Makes the faded colours, labels and caps style that the pairing screen's widgets are drawn with.
 */
#include "PairingStyle.h"

#include <QLabel>

namespace pairingstyle {

QColor faded(const QColor &color, double opacity) {
    QColor out = color;
    // Clamped, so 1.4 gives full opacity and -0.2 gives none.
    out.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return out;
}

QLabel *plainLabel(const QString &text, const ZelvoTextStyle &style, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    style.applyTo(label);
    return label;
}

ZelvoTextStyle capsStyle(const QColor &color) {
    ZelvoTextStyle s = ZelvoTypography::style(11.5, QFont::Bold, color);
    s.letterSpacing = 1.2;
    return s;
}

} // namespace pairingstyle
