/*
 * Paints a dish card by hand, from artwork to price row, out of one stored WaiterDishCardView.
 * setView compares the new view with the stored one and asks for a repaint when they differ; clear
 * blanks the card so that it can be given another dish. The options button is a real child widget,
 * while the sold-out badge is painted here and backed by an empty child that carries its object
 * name and accessible name. Taps and keys are reported with the product id held in the view at
 * that moment.
 */
#include "WaiterDishCard.h"

#include "ZelvoIcons.h"
#include "ZelvoMetrics.h"
#include "ZelvoPalette.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/WaiterFonts.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kPad = 10;
const QColor kHappyHourGreen(0xFF059669);
// Shared by the painted pill, the width computed in _badge86Rect and the badge's accessible name,
// so the three stay in step.
const QString kSoldOutText = QStringLiteral("ÉPUISÉ (86)");

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

QFont scaledFont(qreal size, QFont::Weight weight, double scale, bool struck = false) {
    QFont f = WaiterFonts::font(size * scale, weight);
    if (struck) f.setStrikeOut(true);
    return f;
}

// A rounded pill of text (with an optional icon before it) whose top left is
// `origin`; returns its box.
QRectF drawPill(QPainter &p, QPointF origin, qreal height, const QColor &fill, const QColor &ink,
                const QString &text, const QFont &font, std::optional<ZelvoIcon> icon = {},
                qreal cornerRadius = -1) {
    const QFontMetricsF fm(font);
    const qreal iconSize = icon ? 14 : 0;
    const qreal pad = 8;
    // Padding on both sides, then the icon and its gap, then the text: with an icon and a text of
    // 70 this is 16 + 18 + 70 = 104. _badge86Rect repeats this sum and has to change with it.
    const qreal width = 2 * pad + (icon ? iconSize + 4 : 0) + fm.horizontalAdvance(text);
    // Never narrower than it is high, so a very short text gets a circle; the content is then
    // centred in the wider box below.
    const QRectF box(origin, QSizeF(qMax(width, height), height));
    // A negative radius asks for fully rounded ends.
    const qreal r = cornerRadius < 0 ? height / 2 : cornerRadius;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, r, r);
    qreal x = box.left() + (box.width() - width) / 2 + pad;
    if (icon) {
        // The icon is rendered for the screen's pixel ratio and drawn into a box of logical
        // pixels, which keeps it sharp. The empty source rectangle means the whole pixmap.
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        p.drawPixmap(QRectF(x, box.center().y() - iconSize / 2, iconSize, iconSize),
                     ZelvoIcons::pixmap(*icon, ink, int(iconSize), dpr), QRectF());
        x += iconSize + 4;
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, box.top(), box.right() - x, height), Qt::AlignLeft | Qt::AlignVCenter, text);
    return box;
}

// The label in at most two lines, the second cut with an ellipsis.
void drawTwoLines(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &ink) {
    const QFontMetricsF fm(font);
    // The layout serves to find where the first line breaks. The lines are drawn separately below,
    // one font height apart.
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is too long for the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before textLength is read, as it decides how much text the line
        // holds.
        line.setLineWidth(box.width());
        if (lines.size() == 1) {
            // Takes everything from the start of the second line, not just what fits, so that
            // elidedText sees the overflow and adds the ellipsis. simplified() turns line breaks
            // in the rest into spaces.
            lines << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, box.width());
        } else {
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    layout.endLayout();
    p.setFont(font);
    p.setPen(ink);
    const qreal lineHeight = fm.height();
    for (int i = 0; i < lines.size(); ++i) {
        p.drawText(QRectF(box.left(), box.top() + i * lineHeight, box.width(), lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
    }
}

// The 44 x 44 options button over the picture: a disc with the tuning icon.
class OptionsButton : public QAbstractButton {
public:
    explicit OptionsButton(QWidget *parent)
        : QAbstractButton(parent) {
        setFixedSize(ZelvoMetrics::iconButtonSize, ZelvoMetrics::iconButtonSize);
        setCursor(Qt::PointingHandCursor);
        // Reachable with Tab but not focused by a click, so a tap does not leave the accent ink
        // behind.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QStringLiteral("Options"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The visible disc is 30 wide; the area around it still takes the tap.
        const QRectF disc(QRectF(rect()).center() - QPointF(15, 15), QSizeF(30, 30));
        QColor fill = WaiterPalette::surface(this);
        fill.setAlphaF(isDown() ? 1.0 : 0.9);
        p.setPen(QPen(withAlpha(WaiterPalette::border(this), 0.8), 1));
        p.setBrush(fill);
        p.drawEllipse(disc);
        const QColor ink = hasFocus() ? WaiterPalette::accent(this) : WaiterPalette::inkSecondary(this);
        p.drawPixmap(QRectF(disc.center() - QPointF(9, 9), QSizeF(18, 18)),
                     ZelvoIcons::pixmap(ZelvoIcon::tune, ink, 18, devicePixelRatioF()), QRectF());
    }
};

} // namespace

WaiterDishCard::WaiterDishCard(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    _optionsButton = new OptionsButton(this);
    // The id is read at the click, since the same card shows different dishes over time.
    connect(_optionsButton, &QAbstractButton::clicked, this, [this] { emit optionsTapped(_view.productId); });
}

// Returns whether the visible content changed. The comparison comes before the resolver is stored,
// and both change flags are taken before _view is overwritten; moved below that line they would
// compare the view with itself.
bool WaiterDishCard::setView(const WaiterDishCardView &view) {
    const bool same = view == _view;
    _view.resolver = view.resolver; // always the latest, never a reason to repaint
    if (same) return false;
    // clear leaves an empty object name, so the names are set again even when the new id equals
    // that of a blank view.
    const bool idChanged = view.productId != _view.productId || objectName().isEmpty();
    const bool soldOutChanged = view.is86 != _view.is86;
    _view = view;
    if (idChanged) {
        const QString id = QString::number(_view.productId);
        setObjectName(QStringLiteral("dish_card_") + id);
        _optionsButton->setObjectName(QStringLiteral("dish_options_btn_") + id);
        if (_badge86) _badge86->setObjectName(QStringLiteral("dish_86_badge_") + id);
    }
    setAccessibleName(_view.label);
    if (idChanged || soldOutChanged) _placeChildren();
    update();
    return true;
}

// Drops the object names so that a lookup by name does not find an unused card, and the pressed
// flag so that a press begun on the old dish cannot count as a tap on the next.
void WaiterDishCard::clear() {
    _view = WaiterDishCardView{};
    _pressed = false;
    setObjectName(QString());
    _optionsButton->setObjectName(QString());
    if (_badge86) {
        _badge86->setObjectName(QString());
        _badge86->hide();
    }
}

void WaiterDishCard::setTextScale(double scale) {
    if (qFuzzyCompare(scale, _textScale)) return;
    _textScale = scale;
    // The badge's width depends on the scaled font, so the child has to follow the pill that
    // paintEvent draws.
    if (_badge86) _badge86->setGeometry(_badge86Rect().toAlignedRect());
    update();
}

// Centres the badge in the picture. With a text of 80 the width is 16 + 14 + 4 + 80 = 114, which
// starts at x 33 on a card of 180. The height does not follow the text scale.
QRectF WaiterDishCard::_badge86Rect() const {
    const QFont font = scaledFont(11, QFont::Bold, _textScale);
    const qreal h = 26;
    const qreal w = 16 + 14 + 4 + QFontMetricsF(font).horizontalAdvance(kSoldOutText);
    return QRectF((width() - w) / 2, (pictureHeight - h) / 2, w, h);
}

// Depends on the card's width and on the sold-out state, so it runs after a change of either. A
// sold-out dish hides its options button.
void WaiterDishCard::_placeChildren() {
    _optionsButton->setVisible(!_view.is86);
    _optionsButton->move(width() - _optionsButton->width() - 2, 2);
    if (_view.is86) {
        // Made the first time this card shows a sold-out dish, then hidden and shown again as
        // needed.
        if (!_badge86) {
            _badge86 = new QWidget(this);
            // Lets a tap on the badge reach the card underneath.
            _badge86->setAttribute(Qt::WA_TransparentForMouseEvents);
            _badge86->setAttribute(Qt::WA_NoSystemBackground);
            _badge86->setAccessibleName(kSoldOutText);
        }
        _badge86->setObjectName(QStringLiteral("dish_86_badge_") + QString::number(_view.productId));
        _badge86->setGeometry(_badge86Rect().toAlignedRect());
        _badge86->show();
    } else if (_badge86) {
        _badge86->hide();
    }
}

void WaiterDishCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _placeChildren();
}

bool WaiterDishCard::event(QEvent *event) {
    // Colours are read from the palette while painting, so a repaint is enough; nothing is cached.
    if (event->type() == ZelvoPalette::themeChangeEvent()) {
        update();
        _optionsButton->update();
    }
    return QWidget::event(event);
}

void WaiterDishCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    // Accepting the press makes this card receive the matching release, even if the pointer has
    // moved off it.
    event->accept();
}

// A tap needs a press that began here and a release inside the card, so sliding off cancels it.
// The flag is cleared before the signal, so a receiver that changes the card finds no press
// pending. A sold-out dish emits tapped too.
void WaiterDishCard::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasPressed = _pressed;
    _pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped(_view.productId);
    event->accept();
}

void WaiterDishCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped(_view.productId);
        return;
    }
    QWidget::keyPressEvent(event);
}

void WaiterDishCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const WaiterDishCardView &v = _view;
    const double s = _textScale;
    const QColor accent = WaiterPalette::accent(this);
    const QColor danger = WaiterPalette::danger(this);
    const QColor inkMuted = WaiterPalette::inkMuted(this);
    const qreal w = width();
    const qreal h = height();

    // Dims everything drawn from here on, pills and text included, until the focus ring restores
    // full opacity.
    if (v.is86) p.setOpacity(0.62);

    QPainterPath frame;
    // The inset is half of the widest border below, 1.5, so that the stroke stays inside the
    // widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    p.fillPath(frame, WaiterPalette::surface(this));

    // Picture, with its layers.
    const QRectF picture(0, 0, w, pictureHeight);
    CulinaryDishArtwork::paint(p, picture,
                               DishArt{.imagePath = v.imagePath,
                                       .dishName = v.label,
                                       .category = v.category,
                                       .topLeftRadius = radius,
                                       .topRightRadius = radius,
                                       .resolver = v.resolver},
                               this);
    if (v.is86) {
        // The clip keeps the shade within the rounded corners, and restore ends it before the
        // badge. The card's opacity applies on top, so the black ends up at about 0.48 × 0.62 =
        // 0.30.
        p.save();
        p.setClipPath(frame);
        p.fillRect(picture, withAlpha(Qt::black, 0.48));
        p.restore();
        drawPill(p, _badge86Rect().topLeft(), _badge86Rect().height(), danger, Qt::white, kSoldOutText,
                 scaledFont(11, QFont::Bold, s), ZelvoIcon::block);
    } else {
        // The quantity sits at the top left, opposite the options button, and happy hour at the
        // bottom left of the picture, so both can show together. Their fonts ignore the text scale
        // because the pill heights are fixed.
        if (v.quantityInCart > 0) {
            drawPill(p, QPointF(8, 8), 24, accent, WaiterPalette::accentInk(this),
                     QStringLiteral("×") + QString::number(v.quantityInCart),
                     WaiterFonts::font(13, QFont::Black));
        }
        if (v.isHappyHour) {
            drawPill(p, QPointF(8, pictureHeight - 8 - 20), 20, kHappyHourGreen, Qt::white,
                     QStringLiteral("HAPPY HOUR"), WaiterFonts::font(10, QFont::Black), {}, 6);
        }
    }

    // Border by state.
    p.setBrush(Qt::NoBrush);
    // Sold out wins over being in the cart, so such a card keeps the danger border whatever its
    // quantity.
    if (v.is86) {
        p.setPen(QPen(withAlpha(danger, 0.45), 1));
    } else if (v.quantityInCart > 0) {
        p.setPen(QPen(accent, 1.5));
    } else {
        p.setPen(QPen(WaiterPalette::border(this), 1));
    }
    p.drawPath(frame);

    // Bottom row: price, list price struck on happy hour, "Choix" tag.
    const qreal left = kPad;
    const qreal right = w - kPad;
    const QFont priceFont = ZelvoPalette::tabularFigures(QFont::Bold, 15 * s).font();
    // The row is placed from the bottom up and grows with a larger price font; the label gets the
    // height that remains. On a card 200 high a row of 24 starts at 166.
    const qreal rowHeight = qMax<qreal>(24, QFontMetricsF(priceFont).height() + 4);
    const qreal rowTop = h - kPad - rowHeight;
    qreal rowRight = right;
    // The tag claims the right end first and the prices share what is left. On a card of 180 with
    // a tag text of 30, the tag is 42 wide from x 128 and rowRight becomes 122.
    if (v.hasRequiredOptions && !v.is86) {
        const QFont tagFont = scaledFont(10.5, QFont::Bold, s);
        const QString tag = QStringLiteral("Choix");
        const qreal tagHeight = qMin<qreal>(rowHeight, 18 * s + 2);
        const qreal tagWidth = 12 + QFontMetricsF(tagFont).horizontalAdvance(tag);
        const QRectF box(right - tagWidth, rowTop + (rowHeight - tagHeight) / 2, tagWidth, tagHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(WaiterPalette::accentSoft(this));
        p.drawRoundedRect(box, 6, 6);
        p.setFont(tagFont);
        p.setPen(accent);
        p.drawText(box, Qt::AlignCenter, tag);
        rowRight = box.left() - 6;
    }
    const QString priceText = ZelvoCurrency::formatCompact(v.price, v.currencySymbol);
    const QColor priceInk = v.is86 ? inkMuted : (v.isHappyHour ? kHappyHourGreen : accent);
    const QFontMetricsF priceFm(priceFont);
    // Clamped at 0 because a narrow card with a tag can leave no room at all.
    const QString shownPrice = priceFm.elidedText(priceText, Qt::ElideRight, qMax<qreal>(0, rowRight - left));
    p.setFont(priceFont);
    p.setPen(priceInk);
    p.drawText(QRectF(left, rowTop, qMax<qreal>(0, rowRight - left), rowHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownPrice);
    if (v.isHappyHour && !v.is86) {
        const QFont listFont = ZelvoPalette::tabularFigures(QFont::Medium, 12 * s).font();
        QFont struck = listFont;
        struck.setStrikeOut(true);
        const QString listText = ZelvoCurrency::formatCompact(v.priceTtc, v.currencySymbol);
        // Measured from the price as shown, after any cut. A price of 50 puts the list price at 10
        // + 50 + 6 = 66, and a width of 40 then ends at 106, within a rowRight of 122.
        const qreal x = left + priceFm.horizontalAdvance(shownPrice) + 6;
        // Left out when the row has no room for it: the price itself matters more.
        if (x + QFontMetricsF(struck).horizontalAdvance(listText) <= rowRight) {
            p.setFont(struck);
            p.setPen(inkMuted);
            p.drawText(QRectF(x, rowTop, rowRight - x, rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, listText);
        }
    }

    // Label, two lines at most, between the picture and the price row.
    const QFont labelFont = scaledFont(14, QFont::DemiBold, s, v.is86);
    const qreal labelTop = pictureHeight + 8;
    // Falls to 0 when a large text scale leaves no space. The clip below then cuts the label off
    // instead of letting a second line run into the price.
    const qreal labelHeight = qMax<qreal>(0, rowTop - 2 - labelTop);
    p.save();
    p.setClipRect(QRectF(left, labelTop, right - left, labelHeight));
    drawTwoLines(p, QRectF(left, labelTop, right - left, labelHeight), v.label, labelFont,
                 v.is86 ? WaiterPalette::inkSecondary(this) : WaiterPalette::inkPrimary(this));
    p.restore();

    if (hasFocus()) {
        // A sold-out card is painted dimmed, but its focus ring has to stay as visible as on the
        // others.
        p.setOpacity(1);
        p.setPen(QPen(withAlpha(accent, 0.7), 2));
        p.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 2 pixels as the inset, which keeps the ring's corners
        // parallel to the card's.
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }
}
