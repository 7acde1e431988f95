/*
 * Paints a whole button by hand on top of QAbstractButton, which still supplies the clicks, the
 * pressed state and the focus. A mouse press records its position and starts an animation whose
 * value lands in _ripple; each step asks for a repaint. paintEvent then draws the current members
 * in layers, from the fill and the ripple up to the icon and the texts. It looks the palette
 * colours up while painting, so a theme change needs just a repaint.
 */
#include "WaiterTableActionTile.h"

#include "ZelvoPalette.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterFonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kPad = 12;
constexpr int kIconBox = 38;
constexpr int kIcon = 20;
constexpr int kChevron = 20;

const QFont &titleFont() { return WaiterFonts::font(15, QFont::Bold); }
const QFont &subtitleFont() { return WaiterFonts::font(12.5, QFont::Medium); }

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

} // namespace

WaiterTableActionTile::WaiterTableActionTile(const QString &key, ZelvoIcon icon, const QColor &color,
                                             const QString &title, const QString &subtitle, bool danger,
                                             QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _color(color)
    , _title(title)
    , _subtitle(subtitle)
    , _danger(danger) {
    setObjectName(key);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _rippleAnimation = new QVariantAnimation(this);
    _rippleAnimation->setStartValue(0.0);
    _rippleAnimation->setEndValue(1.0);
    _rippleAnimation->setDuration(320);
    connect(_rippleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _ripple = value.toReal();
        update();
    });
    // With _ripple back at 0, paintEvent skips the ripple block until the next press.
    connect(_rippleAnimation, &QVariantAnimation::finished, this, [this] {
        _ripple = 0;
        update();
    });
}

void WaiterTableActionTile::setSubtitle(const QString &subtitle) {
    if (subtitle == _subtitle) return;
    _subtitle = subtitle;
    setAccessibleDescription(subtitle);
    // A repaint is enough: sizeHint counts a subtitle line even when it is empty, so the height
    // does not depend on the text.
    update();
}

QSize WaiterTableActionTile::sizeHint() const {
    // A text block more than 30 high makes the tile taller than its minimum of 54: 36 gives 36 +
    // 24 = 60.
    const int text = QFontMetrics(titleFont()).height() + 2 + QFontMetrics(subtitleFont()).height();
    return {320, std::max(minimumTileHeight, text + 2 * kPad)};
}

QSize WaiterTableActionTile::minimumSizeHint() const {
    // 38 + 20 + 4 * 12 = 106 wide, at which paintEvent has 2 left for the text.
    return {kIconBox + kChevron + 4 * kPad, sizeHint().height()};
}

void WaiterTableActionTile::mousePressEvent(QMouseEvent *event) {
    _rippleOrigin = event->position().toPoint();
    // start() does nothing on a running animation, so without stop() a second press within 320 ms
    // would move the origin but not restart the ripple.
    _rippleAnimation->stop();
    _rippleAnimation->start();
    QAbstractButton::mousePressEvent(event);
}

bool WaiterTableActionTile::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) update();
    return QAbstractButton::event(event);
}

void WaiterTableActionTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half the pen's width, so the one-pixel border lies fully inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QColor fill = _danger ? withAlpha(_color, 0.10) : WaiterPalette::recessed(this);
    const QColor border = _danger ? withAlpha(_color, 0.45) : WaiterPalette::border(this);
    // The danger fill is translucent and needs the surface colour under it.
    if (_danger) p.fillPath(shape, WaiterPalette::surface(this));
    p.fillPath(shape, fill);
    if (isDown()) p.fillPath(shape, withAlpha(WaiterPalette::inkPrimary(this), 0.05));
    if (_ripple > 0) {
        // restore() drops both the clip and the brush; a brush left set would make drawPath fill
        // the tile along with its border.
        p.save();
        p.setClipPath(shape);
        // The diagonal covers the farthest corner from any press point. For a tile of 320 by 54 it
        // is about 325, so at _ripple = 0.5 the radius is about 162 and the opacity 8 %.
        const qreal reach = std::hypot(qreal(width()), qreal(height()));
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(_color, 0.16 * (1 - _ripple)));
        p.drawEllipse(QPointF(_rippleOrigin), reach * _ripple, reach * _ripple);
        p.restore();
    }
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(_color, 0.6), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }

    const QRectF box(kPad, height() / 2.0 - kIconBox / 2.0, kIconBox, kIconBox);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(_color, 0.14));
    p.drawRoundedRect(box, 10, 10);
    p.drawPixmap(QPointF(box.center().x() - kIcon / 2.0, box.center().y() - kIcon / 2.0),
                 ZelvoIcons::pixmap(_icon, _color, kIcon, devicePixelRatioF()));

    const QColor chevronInk = _danger ? _color : WaiterPalette::inkMuted(this);
    const QRectF chevron(width() - kPad - kChevron, height() / 2.0 - kChevron / 2.0, kChevron, kChevron);
    p.drawPixmap(chevron.topLeft(),
                 ZelvoIcons::pixmap(ZelvoIcon::chevronRight, chevronInk, kChevron, devicePixelRatioF()));

    const int textLeft = int(box.right()) + 12;
    // At 320 wide the chevron starts at 288 and the text at 62, which leaves 216. A very narrow
    // tile gets 0 instead of a negative width.
    const int textWidth = std::max(0, int(chevron.left()) - 10 - textLeft);
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics subMetrics(subtitleFont());
    // An empty subtitle adds no line height here, so the title moves to the middle of the tile.
    const int block = titleMetrics.height() + 2 + (_subtitle.isEmpty() ? 0 : subMetrics.height());
    int y = height() / 2 - block / 2;
    p.setFont(titleFont());
    p.setPen(_danger ? _color : WaiterPalette::inkPrimary(this));
    p.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(_title, Qt::ElideRight, textWidth));
    if (!_subtitle.isEmpty()) {
        y += titleMetrics.height() + 2;
        p.setFont(subtitleFont());
        p.setPen(WaiterPalette::inkSecondary(this));
        p.drawText(QRect(textLeft, y, textWidth, subMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   subMetrics.elidedText(_subtitle, Qt::ElideRight, textWidth));
    }
}
