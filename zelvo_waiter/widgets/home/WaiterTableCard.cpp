/*
 * Paints one table as a card and reports taps and long presses with the table's id. All content
 * arrives as one view value through setView, which compares it with the current one and repaints
 * only on a difference; paintEvent then draws everything from that value, with no child labels.
 * Mouse handling rests on two shared pieces of state, the pressed flag and the long-press timer:
 * whichever of release, timeout or cancelPress comes first clears them, so one press yields at
 * most one signal. The single child widget marks the owner line of a locked table.
 */
#include "WaiterTableCard.h"

#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterFonts.h"
#include "widgets/WaiterGlyphs.h"
#include "widgets/WaiterTableLooks.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Heights of the stacked parts, in pixels. paintEvent and _ownerLineRect each add them up on their
// own, so a new or resized part has to be entered in both.
constexpr int kStrip = 4;
constexpr int kBanner = 24;
constexpr int kRadius = 14;
constexpr int kSeatsRow = 20;
constexpr int kOwnerRow = 26;
constexpr int kBadgeRow = 22;

int nameRowHeight(bool compact) { return compact ? 24 : 28; }

QColor withAlpha(QColor c, qreal alpha) {
    // The colour is passed by value, so the caller's stays as it was.
    c.setAlphaF(alpha);
    return c;
}

QColor mixTowardWhite(const QColor &c, qreal amount) {
    // Moves each channel the given share of its way to white: 0.2 with an amount of 0.35 becomes
    // 0.2 + 0.8 * 0.35 = 0.48. The result is opaque, whatever alpha came in.
    return QColor::fromRgbF(c.redF() + (1 - c.redF()) * amount, c.greenF() + (1 - c.greenF()) * amount,
                            c.blueF() + (1 - c.blueF()) * amount);
}

// Draws `text` in one line cut with an ellipsis; returns the width used.
qreal drawElided(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &ink,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(ink);
    const QFontMetricsF fm(font);
    const QString shown = fm.elidedText(text, Qt::ElideRight, box.width());
    p.drawText(box, align | Qt::TextSingleLine, shown);
    // The width is that of the shortened text, which lets the caller place the next item right
    // behind it.
    return qMin(box.width(), fm.horizontalAdvance(shown));
}

// A rounded tag: optional glyph then text, cut to `maxWidth`.
void drawTag(QPainter &p, QPointF origin, qreal maxWidth, qreal height, const QColor &fill,
             std::optional<WaiterGlyph> glyph, const QColor &glyphInk, const QColor &textInk,
             const QString &text, const QFont &font) {
    const QFontMetricsF fm(font);
    const qreal glyphSize = glyph ? 14 : 0;
    const qreal pad = 8;
    // Room left after both pads and, with a glyph, 14 + 5 more: a maximum of 100 leaves 65 for
    // text, or 84 without a glyph. The floor of 0 covers very narrow cards.
    const qreal textRoom = qMax<qreal>(0, maxWidth - 2 * pad - (glyph ? glyphSize + 5 : 0));
    const QString shown = fm.elidedText(text, Qt::ElideRight, textRoom);
    // The tag shrinks to its text: 40 of text with a glyph gives 16 + 19 + 40 = 75, and maxWidth
    // is the upper limit.
    const qreal width = qMin(maxWidth, 2 * pad + (glyph ? glyphSize + 5 : 0) + fm.horizontalAdvance(shown));
    const QRectF box(origin, QSizeF(width, height));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, height / 2, height / 2);
    qreal x = box.left() + pad;
    if (glyph) {
        WaiterGlyphs::paint(p, *glyph, QRectF(x, box.center().y() - glyphSize / 2, glyphSize, glyphSize),
                            glyphInk);
        x += glyphSize + 5;
    }
    p.setFont(font);
    p.setPen(textInk);
    p.drawText(QRectF(x, box.top(), textRoom + 1, height), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

const QFont &nameFont(bool compact) {
    // Function statics are created at first use, during painting, and not at program start before
    // the application object exists. They are then shared by all cards.
    static const QFont regular = WaiterFonts::font(20, QFont::Bold);
    static const QFont small = WaiterFonts::font(17, QFont::Bold);
    return compact ? small : regular;
}
const QFont &smallHeavy() {
    static const QFont f = WaiterFonts::font(11, QFont::Black);
    return f;
}
const QFont &tagFont() {
    static const QFont f = WaiterFonts::font(12.5, QFont::DemiBold);
    return f;
}

} // namespace

WaiterTableCard::WaiterTableCard(QWidget *parent)
    : QWidget(parent) {
    // The rounded corners leave pixels unpainted, so Qt must not assume that the card covers its
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

bool WaiterTableCard::setView(const WaiterTableCardView &view) {
    if (view == _view) return false;
    // Both differences have to be taken before _view is overwritten.
    const bool idChanged = view.id != _view.id;
    // readyLook counts as well because its band pushes the owner line, and the badge lying on it,
    // down by 24.
    const bool lockedChanged = view.locked != _view.locked || view.readyLook != _view.readyLook;
    _view = view;
    if (idChanged) setObjectName(QStringLiteral("table_card_") + _view.id);
    setAccessibleName(_view.name + QStringLiteral(" · ") + WaiterTableLooks::statusLabel(_view.status));
    // A long press already being timed is dropped when the new view no longer offers one.
    if (!_view.hasLongPress) _longPress.stop();
    if (idChanged || lockedChanged) _placeLockBadge();
    update();
    return true;
}

void WaiterTableCard::setPulseOpacity(qreal opacity) {
    if (qFuzzyCompare(opacity, _pulseOpacity)) return;
    // Stored even while the band is not shown, so it starts with the current value when readyLook
    // turns on. Only the band is repainted, which keeps a frequent pulse cheap.
    _pulseOpacity = opacity;
    if (_view.readyLook) update(_bannerRect().toAlignedRect());
}

void WaiterTableCard::cancelPress() {
    // Called by the pull-to-refresh filter when a drag begins. With the flag cleared, a later
    // release is no tap, and the stopped timer gives no long press.
    _pressed = false;
    _longPress.stop();
}

QRectF WaiterTableCard::_bannerRect() const { return QRectF(0, kStrip, width(), kBanner); }

QRectF WaiterTableCard::_ownerLineRect() const {
    const bool compact = isCompact();
    const qreal mx = compact ? 10 : 12;
    // Repeats paintEvent's running y down to the owner line. Regular with the ready band: 4 + 24 +
    // 10 = 38, plus 28 + 4 = 70, plus 20 + 6 = 96. Compact without it: 4 + 8 = 12, plus 24 + 22 +
    // 4 = 62, plus 26 = 88.
    qreal y = kStrip + (_view.readyLook ? kBanner : 0) + (compact ? 8 : 10);
    y += nameRowHeight(compact) + (compact ? kBadgeRow : 0) + 4;
    y += kSeatsRow + 6;
    return QRectF(mx, y, width() - 2 * mx, kOwnerRow);
}

void WaiterTableCard::_placeLockBadge() {
    // The badge widget draws nothing itself; the visible tag comes from paintEvent. It gives the
    // locked state an object name and an accessible name at the right place. It is created on
    // first need, owned by the card, and later hidden instead of deleted.
    if (_view.locked) {
        if (!_lockBadge) {
            _lockBadge = new QWidget(this);
            _lockBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
            _lockBadge->setAttribute(Qt::WA_NoSystemBackground);
        }
        _lockBadge->setObjectName(QStringLiteral("table_locked_badge_") + _view.id);
        _lockBadge->setAccessibleName(_view.ownerText);
        _lockBadge->setGeometry(_ownerLineRect().toAlignedRect());
        _lockBadge->show();
    } else if (_lockBadge) {
        _lockBadge->hide();
    }
}

void WaiterTableCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The owner line spans the card's width, so the badge has to follow each resize.
    if (_lockBadge && _view.locked) _lockBadge->setGeometry(_ownerLineRect().toAlignedRect());
}

bool WaiterTableCard::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) update();
    return QWidget::event(event);
}

void WaiterTableCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    // The timer runs only when the view offers a long press; otherwise a press held for any time
    // stays a tap.
    if (_view.hasLongPress) _longPress.start(longPressMillis, this);
    event->accept();
}

void WaiterTableCard::mouseReleaseEvent(QMouseEvent *event) {
    // The flag is saved before it is cleared: after a long press or cancelPress it is already
    // false, and the release emits nothing.
    const bool wasPressed = _pressed;
    _pressed = false;
    _longPress.stop();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit tapped(_view.id);
    }
    event->accept();
}

void WaiterTableCard::keyPressEvent(QKeyEvent *event) {
    // Keys act at once on the press and only as a tap; the long press has no key here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped(_view.id);
        return;
    }
    QWidget::keyPressEvent(event);
}

void WaiterTableCard::timerEvent(QTimerEvent *event) {
    // Timers other than the long press belong to the base class.
    if (event->timerId() != _longPress.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats until stopped, so this makes it fire once per press.
    _longPress.stop();
    if (!_pressed || !_view.hasLongPress) return;
    _pressed = false; // the release that follows is not a tap
    emit longPressed(_view.id);
}

void WaiterTableCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = ZelvoPalette::isDark(this);
    const bool compact = isCompact();
    const WaiterTableCardView &v = _view;
    const QColor statusColor = WaiterTableLooks::statusColor(v.status);
    const QColor ready = WaiterTableLooks::readyColor();
    const QColor surface = WaiterPalette::surface(this);
    const QColor borderColor = WaiterPalette::border(this);
    const QColor inkPrimary = WaiterPalette::inkPrimary(this);
    const QColor inkSecondary = WaiterPalette::inkSecondary(this);
    const QColor inkMuted = WaiterPalette::inkMuted(this);
    const QColor accent = WaiterPalette::accent(this);

    // Set before save(), so the restore() below keeps it and the whole locked card is dimmed,
    // until the focus ring resets it.
    if (v.locked) p.setOpacity(0.58);

    // Frame: surface, strip, border.
    QPainterPath frame;
    // The half-pixel inset puts the centre of a one-pixel border line in the middle of the pixels,
    // which keeps it crisp.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.fillPath(frame, surface);
    p.save();
    // Clipping to the frame makes the strip and the band follow the rounded top corners.
    p.setClipPath(frame);
    // Locked outranks ready, and ready outranks the plain status colour; the border below follows
    // the same order.
    const QColor strip = v.locked ? inkMuted : (v.readyLook ? ready : statusColor);
    p.fillRect(QRectF(0, 0, width(), kStrip), strip);
    if (v.readyLook) {
        const QRectF band = _bannerRect();
        QColor bandColor = WaiterTableLooks::readyBannerColor();
        // Only the band's colour pulses; bell and label are drawn in solid white over it.
        bandColor.setAlphaF(qBound<qreal>(0, _pulseOpacity, 1));
        p.fillRect(band, bandColor);
        const QString label = QStringLiteral("PRÊT AU PASSE");
        const QFontMetricsF fm(smallHeavy());
        // Bell 14, gap 6 and label are centred as one group. In a band 200 wide, a label of 100
        // gives a total of 120: the bell starts at 40, the label at 60.
        const qreal total = 14 + 6 + fm.horizontalAdvance(label);
        const qreal x = band.center().x() - total / 2;
        WaiterGlyphs::paint(p, WaiterGlyph::bellRinging, QRectF(x, band.center().y() - 7, 14, 14), Qt::white);
        p.setFont(smallHeavy());
        p.setPen(Qt::white);
        p.drawText(QRectF(x + 20, band.top(), total, band.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    // Ends the clip before the border is drawn; otherwise the outer half of its line would be cut
    // away.
    p.restore();
    if (v.locked) {
        p.setPen(QPen(borderColor, 1));
    } else if (v.readyLook) {
        p.setPen(QPen(withAlpha(ready, dark ? 0.85 : 0.75), 1.8));
    } else if (v.mineBorder) {
        p.setPen(QPen(withAlpha(accent, 0.5), 1));
    } else {
        p.setPen(QPen(borderColor, 1));
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);

    // Body.
    const qreal mx = compact ? 10 : 12;
    const qreal my = compact ? 8 : 10;
    const qreal left = mx;
    const qreal right = width() - mx;
    qreal y = kStrip + (v.readyLook ? kBanner : 0) + my;

    // Name row, with the status badge at its end unless compact.
    const qreal nameHeight = nameRowHeight(compact);
    qreal nameLeft = left;
    // Dining tables carry no kind glyph, so their name starts at the left margin.
    if (v.kind != TableKind::dining) {
        const qreal g = compact ? 15 : 16;
        WaiterGlyphs::paint(p, WaiterTableLooks::kindGlyph(v.kind),
                            QRectF(left, y + (nameHeight - g) / 2, g, g),
                            WaiterTableLooks::kindColor(v.kind));
        nameLeft += g + 6;
    }
    const QString statusText = WaiterTableLooks::statusLabel(v.status);
    const QFontMetricsF badgeFm(smallHeavy());
    // The cap at 60 percent keeps room for the name: with 150 between the margins the badge gets
    // at most 90, and a longer status is shortened.
    const qreal badgeWidth = qMin(badgeFm.horizontalAdvance(statusText) + 14, (right - left) * 0.6);
    auto drawBadge = [&](const QRectF &box) {
        QColor fill = statusColor;
        fill.setAlphaF(dark ? 0.20 : 0.11);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 6, 6);
        // On the dark theme the status colour is lightened for the text, as the fill is only a
        // faint tint of that same colour.
        drawElided(p, box.adjusted(7, 0, -7, 0), statusText, smallHeavy(),
                   dark ? mixTowardWhite(statusColor, 0.35) : statusColor, Qt::AlignCenter);
    };
    // Compact cards give the name the full width, because their badge moves to a row of its own
    // below.
    const qreal nameRight = compact ? right : right - badgeWidth - 8;
    drawElided(p, QRectF(nameLeft, y, qMax<qreal>(0, nameRight - nameLeft), nameHeight), v.name,
               nameFont(compact), inkPrimary);
    if (!compact) drawBadge(QRectF(right - badgeWidth, y + (nameHeight - 20) / 2, badgeWidth, 20));
    y += nameHeight;
    if (compact) {
        drawBadge(QRectF(left, y + 1, badgeWidth, 20));
        y += kBadgeRow;
    }
    y += 4;

    // Seats, then minutes.
    WaiterGlyphs::paint(p, WaiterGlyph::people, QRectF(left, y + 2, 16, 16), inkMuted);
    const QFont &seatsFont = WaiterFonts::font(13, QFont::DemiBold);
    const qreal seatsWidth = drawElided(p, QRectF(left + 20, y, right - left - 20, kSeatsRow), v.seatsText,
                                        seatsFont, inkSecondary);
    if (!v.minutesText.isEmpty()) {
        // The clock starts 12 after the seats text as actually drawn, so a short text does not
        // leave a gap.
        const qreal cx = left + 20 + seatsWidth + 12;
        WaiterGlyphs::paint(p, WaiterGlyph::clock, QRectF(cx, y + 2.5, 15, 15), inkMuted);
        drawElided(p, QRectF(cx + 19, y, qMax<qreal>(0, right - cx - 19), kSeatsRow), v.minutesText,
                   seatsFont, inkSecondary);
    }
    y += kSeatsRow + 6;

    // Owner line.
    const qreal lineWidth = right - left;
    // The height used here is not added to y, since the bottom row is measured from the card's
    // lower edge and stays put with or without an owner.
    switch (v.owner) {
    case WaiterTableCardView::Owner::none:
        break;
    case WaiterTableCardView::Owner::locked:
        drawTag(p, QPointF(left, y), lineWidth, kOwnerRow, WaiterPalette::recessed(this), WaiterGlyph::lock,
                inkMuted, inkSecondary, v.ownerText, tagFont());
        break;
    case WaiterTableCardView::Owner::billiard:
        drawTag(p, QPointF(left, y), lineWidth, kOwnerRow, v.pillColor,
                v.pillPaused ? WaiterGlyph::pause : WaiterGlyph::timer, Qt::white, Qt::white, v.ownerText,
                WaiterFonts::font(12.5, QFont::Bold));
        break;
    case WaiterTableCardView::Owner::waiter:
        drawTag(p, QPointF(left, y), lineWidth, kOwnerRow,
                v.ownerHighlighted ? WaiterPalette::accentSoft(this) : WaiterPalette::recessed(this),
                WaiterGlyph::person, v.ownerHighlighted ? accent : inkMuted,
                v.ownerHighlighted ? accent : inkSecondary, v.ownerText, tagFont());
        break;
    }

    // Bottom row, anchored to the bottom.
    const qreal bottomHeight = 28;
    const qreal by = height() - my - bottomHeight;
    qreal rightUsed = 0;
    // The right corner holds one item: the unsent chip goes before the waiter's word. rightUsed
    // then includes a gap of 8 and narrows the amount by as much.
    if (!v.unsentText.isEmpty()) {
        const QFont &chipFont = WaiterFonts::font(13, QFont::Bold);
        const qreal w = QFontMetricsF(chipFont).horizontalAdvance(v.unsentText) + 16;
        const QRectF chip(right - w, by + 2, w, bottomHeight - 4);
        const QColor amber(0xFFD97706);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(amber, 0.14));
        p.drawRoundedRect(chip, 8, 8);
        p.setFont(chipFont);
        p.setPen(amber);
        p.drawText(chip, Qt::AlignCenter, v.unsentText);
        rightUsed = w + 8;
    } else if (!v.waiterFirstWord.isEmpty()) {
        const QFont &f = WaiterFonts::font(11.5, QFont::Medium);
        const qreal w = qMin<qreal>(64, QFontMetricsF(f).horizontalAdvance(v.waiterFirstWord) + 2);
        drawElided(p, QRectF(right - w, by, w, bottomHeight), v.waiterFirstWord, f, inkMuted,
                   Qt::AlignRight | Qt::AlignVCenter);
        rightUsed = w + 8;
    }
    const QRectF amountBox(left, by, qMax<qreal>(0, right - left - rightUsed), bottomHeight);
    switch (v.bottom) {
    case WaiterTableCardView::Bottom::amount: {
        // One line that shrinks to fit.
        qreal size = compact ? 18 : 21;
        QFont f = ZelvoPalette::tabularFigures(QFont::Bold, size).font();
        // Goes down one size at a time, from 21 or 18, until the text fits. It stops at 9 even if
        // the text is still too wide, which bounds the loop to 12 steps.
        while (size > 9 && QFontMetricsF(f).horizontalAdvance(v.bottomText) > amountBox.width()) {
            size -= 1;
            f = ZelvoPalette::tabularFigures(QFont::Bold, size).font();
        }
        p.setFont(f);
        p.setPen(inkPrimary);
        p.drawText(amountBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, v.bottomText);
        break;
    }
    case WaiterTableCardView::Bottom::hiddenAmount: {
        // Built once by the lambda. The spacing is part of the font, so drawElided measures the
        // text with it included.
        static const QFont f = [] {
            QFont spaced = WaiterFonts::font(18, QFont::Bold);
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
            return spaced;
        }();
        drawElided(p, amountBox, v.bottomText, f, inkMuted);
        break;
    }
    case WaiterTableCardView::Bottom::lockedLabel:
        drawElided(p, amountBox, v.bottomText, WaiterFonts::font(14, QFont::DemiBold), inkMuted);
        break;
    case WaiterTableCardView::Bottom::openLabel:
        drawElided(p, amountBox, v.bottomText, WaiterFonts::font(14, QFont::Bold), QColor(0xFF059669));
        break;
    }

    if (hasFocus()) {
        // Restores full opacity so the focus ring stays clear on a dimmed locked card. It is drawn
        // last, over everything else, and its radius shrinks with the inset of 2.
        p.setOpacity(1);
        p.setPen(QPen(withAlpha(accent, 0.7), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
    }
}
