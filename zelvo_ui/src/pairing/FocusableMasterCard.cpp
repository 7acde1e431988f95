/*
 * Shows one discovered master as a card that emits activated() when it is picked by mouse or
 * keyboard. Focus and hover events set flags, _targetFrame() turns these into a border, and a
 * short animation moves _frame, the border actually painted, towards it. While busy, the card
 * takes no focus and activates nothing. chipRect() and isCompactForm() are shared by the painting
 * and the tooltip, so both must keep using them to agree on where the chip is.
 */
#include "FocusableMasterCard.h"

#include "PairingStyle.h"
#include "ZelvoColorUtils.h"
#include "ZelvoIcons.h"
#include "ZelvoTypography.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>

using namespace pairingstyle;

namespace {

// Linear blend of the four channels, alpha included, so a translucent hover border can fade into
// an opaque one: t 0 gives `a`, 1 gives `b`.
QColor mix(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QString connectText() { return QStringLiteral("Connecter"); }

} // namespace

FocusableMasterCard::FocusableMasterCard(const DiscoveredMasterPos &master, const QColor &accentColor,
                                         QWidget *parent)
    : QWidget(parent)
    , _master(master)
    , _accent(accentColor) {
    setObjectName(keyFor(master));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts at the resting border, so the first paint needs no animation. It reads _accent, which
    // the initialiser list has already set.
    _frame = _targetFrame();
    _fromFrame = _frame;
    _frameAnimation = new QVariantAnimation(this);
    _frameAnimation->setStartValue(0.0);
    _frameAnimation->setEndValue(1.0);
    _frameAnimation->setDuration(120);
    connect(_frameAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        // The target is read anew on each tick, while _fromFrame stays fixed until the next
        // restart.
        const Frame target = _targetFrame();
        _frame = {mix(_fromFrame.color, target.color, t),
                  _fromFrame.width + (target.width - _fromFrame.width) * t};
        update();
    });
    _syncAccessibility();
}

// Built from address and port only: a master that changes its store name keeps the same key.
QString FocusableMasterCard::keyFor(const DiscoveredMasterPos &master) {
    return QStringLiteral("zelvo_master_card_%1:%2").arg(master.ip(), QString::number(master.port()));
}

void FocusableMasterCard::setMaster(const DiscoveredMasterPos &master) {
    if (_master == master) return;
    _master = master;
    setObjectName(keyFor(master));
    _syncAccessibility();
    update();
}

void FocusableMasterCard::setBusy(bool busy) {
    if (_busy == busy) return;
    _busy = busy;
    // Changing the policy does not take away focus the card already has, hence the clearFocus()
    // below; the focus-out event it causes also animates the border back.
    setFocusPolicy(busy ? Qt::NoFocus : Qt::StrongFocus);
    if (busy && hasFocus()) clearFocus();
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void FocusableMasterCard::setWindowNarrow(bool narrow) {
    if (_windowNarrow == narrow) return;
    _windowNarrow = narrow;
    update();
}

// The width is read on each call, so a resize across 400 switches the form without any stored
// state to update.
bool FocusableMasterCard::isCompactForm() const { return _windowNarrow || width() < 400; }

qreal FocusableMasterCard::targetBorderWidth() const { return _targetFrame().width; }

FocusableMasterCard::Frame FocusableMasterCard::_targetFrame() const {
    // Focus is tested before hover: a card with both shows the full accent at 2.4.
    if (_focused) return {_accent, 2.4};
    if (_hovered) return {faded(_accent, 0.55), 1.0};
    return {line, 1.0};
}

void FocusableMasterCard::_restartFrameAnimation() {
    // Continues from the border now on screen, so a change midway does not jump: focus lost at
    // width 1.7 shrinks from 1.7 to 1.0, not from 2.4. The stop() is needed because start() does
    // nothing on a running animation.
    _fromFrame = _frame;
    _frameAnimation->stop();
    _frameAnimation->start();
    update();
}

void FocusableMasterCard::_setFocused(bool focused) {
    if (_focused == focused) return;
    _focused = focused;
    _restartFrameAnimation();
}

void FocusableMasterCard::_setHovered(bool hovered) {
    if (_hovered == hovered) return;
    _hovered = hovered;
    _restartFrameAnimation();
}

// The card paints its own text, so assistive tools learn it only from here; call this whenever
// _master changes.
void FocusableMasterCard::_syncAccessibility() {
    setAccessibleName(_master.storeName());
    setAccessibleDescription(
        QStringLiteral("%1:%2 · %3").arg(_master.ip(), QString::number(_master.port()), connectText()));
}

QSize FocusableMasterCard::sizeHint() const { return {480, 76}; }
QSize FocusableMasterCard::minimumSizeHint() const { return {200, 72}; }

QRect FocusableMasterCard::chipRect() const {
    const int pad = 14;
    if (isCompactForm()) return {width() - pad - 44, (height() - 44) / 2, 44, 44};
    const QFontMetrics fm(ZelvoTypography::font(14, QFont::DemiBold));
    // Left padding 16, label, gap 6, arrow 18, right padding 14: a label of 66 gives 120. Labels
    // wider than 86 reach the cap of 140 and are elided when painted.
    const int chipWidth = qMin(140, 16 + fm.horizontalAdvance(connectText()) + 6 + 18 + 14);
    return {width() - pad - chipWidth, (height() - 44) / 2, chipWidth, 44};
}

bool FocusableMasterCard::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        // Only the compact chip needs the tip, since it shows an arrow without the label.
        // Elsewhere an old tip is hidden and the event is ignored, so a parent may answer it.
        if (isCompactForm() && chipRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), connectText(), this, chipRect());
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QWidget::event(e);
}

void FocusableMasterCard::keyPressEvent(QKeyEvent *e) {
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // A held key activates once, as its repeats are skipped. The key is accepted even while
        // busy, so it does not travel on to the parent.
        if (!_busy && !e->isAutoRepeat()) emit activated();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FocusableMasterCard::mousePressEvent(QMouseEvent *e) {
    _pressed = e->button() == Qt::LeftButton && !_busy;
    e->accept();
}

void FocusableMasterCard::mouseReleaseEvent(QMouseEvent *e) {
    const bool wasPressed = _pressed;
    _pressed = false;
    // Sliding off the card before releasing cancels the click. _busy is tested again because it
    // may have been set since the press.
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !_busy)
        emit activated();
    e->accept();
}

void FocusableMasterCard::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    _setFocused(true);
}

void FocusableMasterCard::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    _setFocused(false);
}

void FocusableMasterCard::enterEvent(QEnterEvent *e) {
    QWidget::enterEvent(e);
    _setHovered(true);
}

void FocusableMasterCard::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    _setHovered(false);
}

void FocusableMasterCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool highlighted = isHighlighted();
    const bool compact = isCompactForm();
    const qreal bw = _frame.width;
    QPainterPath path;
    // A pen is centred on its path, so the path is inset by half the border; otherwise the outer
    // half would be clipped at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 12, 12);
    p.fillPath(path, highlighted ? highlightedCard : panel);
    p.setPen(QPen(_frame.color, bw));
    p.drawPath(path);

    // Icon tile.
    const int pad = 14;
    const int tile = compact ? 38 : 42;
    const QRectF tileBox(pad, (height() - tile) / 2.0, tile, tile);
    p.setPen(Qt::NoPen);
    p.setBrush(faded(_accent, 0.14));
    p.drawRoundedRect(tileBox, 10, 10);
    const int iconSize = int(tile * 0.55);
    const ZelvoIcon icon = _master.pairingCodeRequired() ? ZelvoIcon::lock : ZelvoIcon::pointOfSale;
    p.drawPixmap(QPointF(tileBox.center().x() - iconSize / 2.0, tileBox.center().y() - iconSize / 2.0),
                 ZelvoIcons::pixmap(icon, _accent, iconSize, devicePixelRatioF()));

    // Name over address.
    const QRect chip = chipRect();
    const int textLeft = pad + tile + (compact ? 10 : 14);
    const int textRight = chip.left() - (compact ? 8 : 12);
    // At width 200 the compact text runs from 62 to 134, leaving 72; the lower bound keeps a still
    // narrower card from giving a negative width.
    const int textWidth = qMax(0, textRight - textLeft);
    const QFont nameFont = ZelvoTypography::font(16, QFont::Bold);
    const QFont addressFont = ZelvoTypography::tabularFigures(std::nullopt, 13.5).font();
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics addressMetrics(addressFont);
    // Name, a gap of 2 and address are centred as one block.
    const int blockHeight = nameMetrics.height() + 2 + addressMetrics.height();
    const int top = (height() - blockHeight) / 2;
    p.setFont(nameFont);
    p.setPen(ink);
    p.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(_master.storeName(), Qt::ElideRight, textWidth));
    p.setFont(addressFont);
    p.setPen(inkSecondary);
    const QString address = _master.ip() + QLatin1Char(':') + QString::number(_master.port());
    p.drawText(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, addressMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               addressMetrics.elidedText(address, Qt::ElideRight, textWidth));

    // Action chip.
    const QColor chipInk = highlighted ? ZelvoColorUtils::contrastInkOn(_accent) : _accent;
    p.setPen(Qt::NoPen);
    p.setBrush(highlighted ? _accent : faded(_accent, 0.16));
    // Radius 22 is half the chip's height of 44, which makes the wide form a pill.
    p.drawRoundedRect(QRectF(chip), compact ? 12 : 22, compact ? 12 : 22);
    const int arrow = 18;
    if (compact) {
        // QRect::center() rounds down for even sizes, hence the + 1: in a chip of 44 it lies at
        // 21, and 21 - 9 + 1 = 13 leaves 13 on both sides of the arrow.
        p.drawPixmap(chip.center().x() - arrow / 2 + 1, chip.center().y() - arrow / 2 + 1,
                     ZelvoIcons::pixmap(ZelvoIcon::arrowForward, chipInk, arrow, devicePixelRatioF()));
        return;
    }
    const QFont chipFont = ZelvoTypography::font(14, QFont::DemiBold);
    const QFontMetrics chipMetrics(chipFont);
    // Takes the same paddings off again as chipRect() added, 54 in all; change both together or
    // the arrow leaves its place.
    const int labelWidth =
        qMin(chipMetrics.horizontalAdvance(connectText()), chip.width() - 16 - arrow - 6 - 14);
    p.setFont(chipFont);
    p.setPen(chipInk);
    p.drawText(QRect(chip.left() + 16, chip.top(), labelWidth, chip.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               chipMetrics.elidedText(connectText(), Qt::ElideRight, labelWidth));
    p.drawPixmap(chip.left() + 16 + labelWidth + 6, chip.center().y() - arrow / 2 + 1,
                 ZelvoIcons::pixmap(ZelvoIcon::arrowForward, chipInk, arrow, devicePixelRatioF()));
}
