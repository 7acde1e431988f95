/*
 * Paints a rounded chip with an optional icon, a label and an optional trailing text, and computes
 * the width these need. The setters skip equal values; those that alter the measured content also
 * call updateGeometry, so the layout asks sizeHint again. widthFor and paintEvent use the same
 * paddings, gaps and fonts and must change together, or a chip at its hinted size could cut its
 * label.
 */
#include "WaiterModifierChip.h"

#include "ZelvoMetrics.h"
#include "widgets/WaiterFonts.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr int kPadding = 14;
constexpr int kIconSize = 18;
constexpr int kGap = 6;

const QFont &trailingFont() { return WaiterFonts::font(13, QFont::Bold); }

} // namespace

WaiterModifierChip::WaiterModifierChip(QWidget *parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab, not by a click, so tapping a chip does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setChipHeight(ZelvoMetrics::minControlHeight);
}

void WaiterModifierChip::setLook(const Look &look) {
    // A look changes colours and border but not the hinted size, so a repaint is enough.
    if (look == _look) return;
    _look = look;
    update();
}

void WaiterModifierChip::setChipIcon(std::optional<ZelvoIcon> icon) {
    if (icon == _icon) return;
    _icon = icon;
    updateGeometry();
    update();
}

void WaiterModifierChip::setLabel(const QString &label) {
    if (label == text()) return;
    // setText schedules the repaint itself.
    setText(label);
    setAccessibleName(label);
    updateGeometry();
}

void WaiterModifierChip::setTrailing(const QString &trailing) {
    if (trailing == _trailing) return;
    _trailing = trailing;
    updateGeometry();
    update();
}

void WaiterModifierChip::setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    update();
}

void WaiterModifierChip::setChipHeight(int height) {
    // A smaller height is raised to the minimum control height, and the width functions apply the
    // same floor, so a hinted chip is at least as wide as it is high.
    _height = qMax(height, ZelvoMetrics::minControlHeight);
    setFixedHeight(_height);
    updateGeometry();
}

const QFont &WaiterModifierChip::labelFont() { return WaiterFonts::font(14, QFont::DemiBold); }

int WaiterModifierChip::widthForAdvance(qreal labelAdvance, int height) {
    return qMax(2 * kPadding + 2 + qCeil(labelAdvance), qMax(height, ZelvoMetrics::minControlHeight));
}

int WaiterModifierChip::widthFor(const QString &label, bool withIcon, const QString &trailing, int height) {
    // Whole pixels rounded up, and the border: a chip at its hint never elides.
    int w = 2 * kPadding + 2 + qCeil(QFontMetricsF(labelFont()).horizontalAdvance(label));
    // Worked through for a label advance of 50.3: 28 + 2 + 51 = 81, an icon adds 18 + 6 for 105,
    // and a trailing text of 20.2 adds 8 + 21 for 134.
    if (withIcon) w += kIconSize + kGap;
    if (!trailing.isEmpty()) w += 8 + qCeil(QFontMetricsF(trailingFont()).horizontalAdvance(trailing));
    return qMax(w, qMax(height, ZelvoMetrics::minControlHeight));
}

QSize WaiterModifierChip::sizeHint() const {
    return {widthFor(text(), _icon.has_value(), _trailing, _height), _height};
}

QSize WaiterModifierChip::minimumSizeHint() const { return {_height, _height}; }

void WaiterModifierChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so the box is inset by half its width to keep the whole
    // stroke inside the widget; a border of 2 insets it by 1.
    const qreal half = _look.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setPen(QPen(_look.border, _look.borderWidth));
    p.setBrush(_look.fill);
    p.drawRoundedRect(box, 14, 14);

    qreal x = box.left() + kPadding;
    qreal right = box.right() - kPadding;
    if (_icon) {
        p.drawPixmap(QPointF(x, box.center().y() - kIconSize / 2.0),
                     ZelvoIcons::pixmap(*_icon, _look.iconInk, kIconSize, devicePixelRatioF()));
        x += kIconSize + kGap;
    }
    // Placed before the label and taken off its right limit: when the chip is too narrow, the
    // trailing text keeps its width and the label is elided.
    if (!_trailing.isEmpty()) {
        const qreal tw = QFontMetricsF(trailingFont()).horizontalAdvance(_trailing);
        p.setFont(trailingFont());
        p.setPen(_look.ink);
        p.drawText(QRectF(right - tw, box.top(), tw + 1, box.height()), Qt::AlignRight | Qt::AlignVCenter,
                   _trailing);
        right -= tw + 8;
    }
    p.setFont(labelFont());
    p.setPen(_look.ink);
    const QFontMetricsF fm(labelFont());
    // The limit is clamped at 0 because icon, trailing text and paddings can exceed a squeezed
    // chip; the extra pixel absorbs fractional widths.
    const QString shown = fm.elidedText(text(), Qt::ElideRight, qMax<qreal>(0, right - x + 1));
    p.drawText(QRectF(x, box.top(), qMax<qreal>(0, right - x + 2), box.height()),
               Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (hasFocus()) {
        QColor ring = _look.ink;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 2 with the radius cut from 14 to 12, so the ring's corners stay parallel to the
        // chip's.
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 12, 12);
    }
}
