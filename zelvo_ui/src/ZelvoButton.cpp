/*
 * Paints two kinds of push button by hand on top of QAbstractButton, which still supplies
 * pressing, clicking and focus. The setters store a look and ask for a repaint, and for a new
 * layout where the size hint depends on the value; painting then works from the stored values
 * alone. The busy button takes over painting and presses while its flag is set, and hands both
 * back to the base class otherwise. A timer turns its ring by moving an angle and repainting.
 */
#include "ZelvoButton.h"

#include "ZelvoMetrics.h"
#include "ZelvoTypography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

ZelvoButton::ZelvoButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(ZelvoTypography::font(15, QFont::DemiBold));
    setMinimumHeight(ZelvoMetrics::minControlHeight);
    // The values follow the member order of Colors; nullopt means that no border is drawn.
    _colors = {QColor(0xFF0F766E), Qt::white, std::nullopt, QColor(0xFFEEF1F6), QColor(0xFF56657D)};
}

void ZelvoButton::setColors(const Colors &colors) {
    _colors = colors;
    update();
}

void ZelvoButton::setZelvoIcon(std::optional<ZelvoIcon> icon, int iconSize) {
    _icon = icon;
    _iconSize = iconSize;
    // The icon's width is part of sizeHint, so the layout has to ask again; a new corner radius,
    // by contrast, needs only a repaint.
    updateGeometry();
    update();
}

void ZelvoButton::setCornerRadius(int radius) {
    _radius = radius;
    update();
}

void ZelvoButton::setTextPixelSize(qreal size, QFont::Weight weight) {
    setFont(ZelvoTypography::font(size, weight));
    updateGeometry();
}

void ZelvoButton::setIconOnly(bool iconOnly) {
    _iconOnly = iconOnly;
    if (iconOnly) {
        setFixedSize(ZelvoMetrics::iconButtonSize, ZelvoMetrics::iconButtonSize);
    } else {
        // setFixedSize set both the minimum and the maximum, so both must be lifted here or the
        // button would stay a square.
        setMinimumSize(0, ZelvoMetrics::minControlHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    updateGeometry();
    update();
}

QSize ZelvoButton::sizeHint() const {
    if (_iconOnly) return {ZelvoMetrics::iconButtonSize, ZelvoMetrics::iconButtonSize};
    const QFontMetrics fm(font());
    // 32 is the side room, 16 on each side. A text 60 wide with a 20 icon gives 32 + 60 + 20 + 8 =
    // 120; the gap of 8 drops out when there is no text.
    int width = 32 + fm.horizontalAdvance(text());
    if (_icon) width += _iconSize + (text().isEmpty() ? 0 : 8);
    return {qMax(width, ZelvoMetrics::minControlHeight),
            qMax(ZelvoMetrics::minControlHeight, minimumHeight())};
}

// A layout may squeeze a text button below the width of its text, down to the minimum control
// size.
QSize ZelvoButton::minimumSizeHint() const {
    return _iconOnly ? sizeHint() : QSize(ZelvoMetrics::minControlHeight, ZelvoMetrics::minControlHeight);
}

// The corners outside the rounded shape take clicks too.
bool ZelvoButton::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void ZelvoButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor background = enabled ? _colors.background : _colors.disabledBackground;
    if (enabled && isDown()) background = background.darker(112);
    const QColor ink = enabled ? _colors.foreground : _colors.disabledForeground;
    QPainterPath path;
    // The half-pixel inset centres the 1-wide border on the outermost pixels, so it stays sharp
    // and is not cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    p.fillPath(path, background);
    if (_colors.border && enabled) {
        p.setPen(QPen(*_colors.border, 1));
        p.drawPath(path);
    }
    if (hasFocus() && enabled) {
        QColor ring = ink;
        ring.setAlphaF(0.45);
        p.setPen(QPen(ring, 2));
        // The ring sits 2 inside the edge, so its radius is 2 smaller to run parallel to the
        // shape; qMax covers radii below 2.
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), qMax(0, _radius - 2), qMax(0, _radius - 2));
    }
    paintContent(p, rect(), ink);
}

void ZelvoButton::paintContent(QPainter &p, const QRect &area, const QColor &ink) {
    const QString label = _iconOnly ? QString() : text();
    const QFontMetrics fm(font());
    const int textWidth = label.isEmpty() ? 0 : fm.horizontalAdvance(label);
    const int gap = (_icon && !label.isEmpty()) ? 8 : 0;
    const int total = (_icon ? _iconSize : 0) + gap + textWidth;
    // Mirrored for right-to-left: the icon stays before the text in reading order.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and text are centred as one block. QRect::center() rounds down, hence the + 1: in
    // an area 100 wide from 0, the centre is 49, and a block of 60 starts at 49 - 30 + 1 = 20,
    // leaving 20 on both sides.
    int x = area.center().x() - total / 2 + 1;
    const int cy = area.center().y() + 1;
    auto drawIcon = [&](int left) {
        p.drawPixmap(left, cy - _iconSize / 2,
                     ZelvoIcons::pixmap(*_icon, ink, _iconSize, devicePixelRatioF()));
    };
    p.setPen(ink);
    p.setFont(font());
    if (rtl) {
        if (!label.isEmpty())
            p.drawText(QRect(x, area.top(), textWidth, area.height()), Qt::AlignCenter, label);
        if (_icon) drawIcon(x + textWidth + gap);
    } else {
        if (_icon) drawIcon(x);
        if (!label.isEmpty()) {
            const int left = x + (_icon ? _iconSize + gap : 0);
            // drawText clips to its rectangle, so 2 pixels of slack are added; left alignment
            // keeps them from shifting the text.
            p.drawText(QRect(left, area.top(), textWidth + 2, area.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, label);
        }
    }
}

ZelvoBusyButton::ZelvoBusyButton(const QString &text, QWidget *parent)
    : ZelvoButton(text, parent) {
    setFixedHeight(ZelvoMetrics::confirmButtonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _spin = new QTimer(this);
    _spin->setInterval(16);
    connect(_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 16 ms makes a full turn in 30 steps, about half a second.
        _angle = (_angle + 12) % 360;
        update();
    });
}

void ZelvoBusyButton::setBusy(bool busy) {
    if (_busy == busy) return;
    _busy = busy;
    // Releases a press that is under way, so the button does not stay drawn as held down when the
    // state changes.
    setDown(false);
    if (busy) {
        _spin->start();
    } else {
        _spin->stop();
    }
    update();
}

// The height is the fixed one set in the constructor, not the base class's hint.
QSize ZelvoBusyButton::sizeHint() const { return {ZelvoButton::sizeHint().width(), height()}; }

void ZelvoBusyButton::paintEvent(QPaintEvent *event) {
    if (!_busy) {
        ZelvoButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    p.fillPath(path, isEnabled() ? _colors.background : _colors.disabledBackground);
    const QColor ink = isEnabled() ? _colors.foreground : _colors.disabledForeground;
    const int ring = 20;
    const QRectF box(width() / 2.0 - ring / 2.0, height() / 2.0 - ring / 2.0, ring, ring);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise. The negated angle makes the
    // ring turn clockwise, and 270 of 360 degrees leaves a quarter open so the turning shows.
    p.drawArc(box, -_angle * 16, 270 * 16);
}

void ZelvoBusyButton::mousePressEvent(QMouseEvent *event) {
    if (_busy) {
        // An accepted press stops here instead of reaching the parent. Keys are ignored instead,
        // so a parent can still act on one such as Escape.
        event->accept();
        return;
    }
    ZelvoButton::mousePressEvent(event);
}

void ZelvoBusyButton::keyPressEvent(QKeyEvent *event) {
    if (_busy) {
        event->ignore();
        return;
    }
    ZelvoButton::keyPressEvent(event);
}
