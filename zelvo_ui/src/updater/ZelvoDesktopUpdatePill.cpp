/*
 * Paints the update capsule by hand and turns taps and keys on it into signals, leaving the
 * reaction to its owner. The text, the cross and the width limit feed sizeHint(), and the setters
 * resize the widget to it themselves; the resize then moves the cross to the right end. Painting
 * and hit tests share _capsule(), so a tap on the shadow margin does not open the dialog.
 */
#include "ZelvoDesktopUpdatePill.h"

#include "ZelvoButton.h"
#include "ZelvoMetrics.h"
#include "ZelvoTypography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kCapsule(0xF0111827);
const QColor kCapsuleEdge(0x30FFFFFF);
const QColor kWaitingDot(0xFF22C55E);
constexpr int kDotSize = 8;
constexpr int kLeftPadding = 16;
constexpr int kDotGap = 10;
constexpr int kRightPadding = 18;
constexpr int kCrossWidth = ZelvoMetrics::iconButtonSize;

QFont pillFont() { return ZelvoTypography::font(13, QFont::DemiBold); }

} // namespace

ZelvoDesktopUpdatePill::ZelvoDesktopUpdatePill(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("zelvo_desktop_update_pill"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(pillFont());

    _dismiss = new ZelvoButton(QString(), this);
    _dismiss->setObjectName(QStringLiteral("zelvo_desktop_update_dismiss"));
    _dismiss->setIconOnly(true);
    _dismiss->setZelvoIcon(ZelvoIcon::close, 18);
    _dismiss->setCornerRadius(capsuleHeight / 2);
    _dismiss->setColors({Qt::transparent, QColor(0xFFE5E7EB), std::nullopt, Qt::transparent, QColor(0xFF9CA3AF)});
    _dismiss->setAccessibleName(QStringLiteral("Masquer"));
    connect(_dismiss, &QAbstractButton::clicked, this, &ZelvoDesktopUpdatePill::dismissRequested);
}

void ZelvoDesktopUpdatePill::setOffer(const QString &version, bool mandatory) {
    const QString text = QStringLiteral("Mise à jour v%1 · Mettre à jour & Redémarrer").arg(version);
    // An unchanged offer ends here, which makes repeated calls cheap. The cross is hidden exactly
    // when the offer is mandatory, so its flag stands for the previous value.
    if (text == _text && _dismiss->isHidden() == mandatory) return;
    _text = text;
    setAccessibleName(text);
    // Has to come before sizeHint(), which reads the cross's flag through isDismissible() to
    // choose the space at the right end.
    _dismiss->setVisible(!mandatory);
    updateGeometry();
    resize(sizeHint());
    // A new text of the same width leaves the size as it was, so the repaint is asked for
    // explicitly.
    update();
}

bool ZelvoDesktopUpdatePill::isDismissible() const { return !_dismiss->isHidden(); }

void ZelvoDesktopUpdatePill::setCapsuleWidthLimit(int width) {
    if (_widthLimit == width) return;
    _widthLimit = width;
    updateGeometry();
    resize(sizeHint());
}

int ZelvoDesktopUpdatePill::_naturalCapsuleWidth() const {
    const QFontMetrics metrics(font());
    const int end = isDismissible() ? kCrossWidth : kRightPadding;
    return kLeftPadding + kDotSize + kDotGap + metrics.horizontalAdvance(_text) + end;
}

QSize ZelvoDesktopUpdatePill::sizeHint() const {
    const int minimum = kLeftPadding + kDotSize + kDotGap + (isDismissible() ? kCrossWidth : kRightPadding) + 40;
    // The minimum wins over the limit, keeping 40 px for text. Without a cross it is 16 + 8 + 10 +
    // 18 + 40 = 92, so a limit of 50 still gives a capsule of 92 and a widget 108 wide.
    const int capsule = qMax(minimum, qMin(_naturalCapsuleWidth(), _widthLimit));
    return {capsule + 2 * shadowMargin, capsuleHeight + 2 * shadowMargin};
}

QRect ZelvoDesktopUpdatePill::_capsule() const {
    return rect().adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

void ZelvoDesktopUpdatePill::resizeEvent(QResizeEvent *) {
    const QRect capsule = _capsule();
    // QRect::right() is the last pixel inside, hence the + 1: a capsule at 8, 200 wide, has
    // right() 207 and its edge at 208.
    _dismiss->move(capsule.right() + 1 - kCrossWidth, capsule.top());
}

void ZelvoDesktopUpdatePill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(_capsule());
    const qreal radius = capsule.height() / 2;

    // A soft shadow, a little below the capsule: it floats over the screen.
    for (int i = 0; i < 4; ++i) {
        // The four layers spread by 1.5, 3, 4.5 and 6 px while their alpha falls from 22 to 10.
        // The widest, shifted 2 px down, reaches 8 px below the capsule, which is the whole
        // shadowMargin; a larger spread would be cut off.
        const qreal spread = 1.5 * (i + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 22 - 4 * i));
        p.drawRoundedRect(capsule.adjusted(-spread, -spread + 2, spread, spread + 2), radius + spread,
                          radius + spread);
    }
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    p.fillPath(shape, kCapsule);
    p.setPen(QPen(kCapsuleEdge, 1));
    p.drawPath(shape);
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x99FFFFFF), 2));
        p.drawRoundedRect(capsule.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }

    p.setPen(Qt::NoPen);
    p.setBrush(kWaitingDot);
    const qreal dotX = capsule.left() + kLeftPadding;
    p.drawEllipse(QRectF(dotX, capsule.center().y() - kDotSize / 2.0, kDotSize, kDotSize));

    const int textLeft = int(dotX) + kDotSize + kDotGap;
    // Here right() is the true edge, because the capsule is a QRectF. For a capsule at 8, 200 wide
    // and without a cross, the text runs from 42 to 190, and what does not fit in those 148 px is
    // elided.
    const int textRight = int(capsule.right()) - (isDismissible() ? kCrossWidth : kRightPadding);
    const QRect textArea(textLeft, int(capsule.top()), qMax(0, textRight - textLeft), int(capsule.height()));
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(_text, Qt::ElideRight, textArea.width()));
}

void ZelvoDesktopUpdatePill::mousePressEvent(QMouseEvent *event) {
    _pressed = event->button() == Qt::LeftButton && _capsule().contains(event->position().toPoint());
    // A press that does not count is left unaccepted, so Qt offers it to the parent widget.
    event->setAccepted(_pressed);
}

void ZelvoDesktopUpdatePill::mouseReleaseEvent(QMouseEvent *event) {
    // Both ends of the tap must lie in the capsule: a press dragged out and released elsewhere
    // opens nothing.
    const bool tapped = _pressed && _capsule().contains(event->position().toPoint());
    // Cleared before the signal, so whatever a slot does finds no press pending.
    _pressed = false;
    if (tapped) emit openRequested();
    event->accept();
}

void ZelvoDesktopUpdatePill::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit openRequested();
        event->accept();
        return;
    }
    // The base class leaves other keys unaccepted, so they go on to the parent.
    QWidget::keyPressEvent(event);
}
