/*
 * Draws one line of a check as a card and lays out the buttons that act on it. setView takes a new
 * view and refreshes names, visibility and colours; the positions come from _geometryFor, which
 * measures the texts for a width and keeps the last result. Painting, child placement and the
 * height reported to the layout all read that one geometry, so they agree as long as it is
 * invalidated whenever the view changes. Clicks leave as signals and do not touch the view: the
 * card shows a new quantity or state after the next setView.
 */
#include "WaiterCheckItemRow.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoMetrics.h"
#include "ZelvoPalette.h"
#include "theme/WaiterCourseLooks.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterFonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPad = 12;
constexpr int kChipHeight = 22;
constexpr int kChipPad = 8;
constexpr int kChipGap = 6;
constexpr int kCourseIcon = 13;
constexpr int kActionGap = 8;
constexpr int kQuantityBox = 34;
// Also the height of every action row, so the text buttons and the stepper line up.
constexpr int kStepper = ZelvoMetrics::iconButtonSize;
// Applied in two ways that must match: as painter opacity for what the row paints, and through
// faded() for the child buttons, which paint themselves.
constexpr qreal kSentOpacity = 0.72;

// Measuring and painting both take their fonts from these functions. A font changed in paintEvent
// alone would no longer fit the rectangles computed in _geometryFor.
const QFont &titleFont() { return WaiterFonts::font(15, QFont::Bold); }
const QFont &chipFont() { return WaiterFonts::font(11.5, QFont::Bold); }
const QFont &amountFont() { return WaiterFonts::font(15, QFont::Bold); }
const QFont &subFont() { return WaiterFonts::font(13, QFont::Medium); }
const QFont &actionFont() { return WaiterFonts::font(13, QFont::DemiBold); }
const QFont &quantityFont() { return WaiterFonts::font(16, QFont::Bold); }

// The label on at most two lines, the second cut with an ellipsis.
QStringList twoLines(const QString &text, const QFont &font, int width) {
    // QTextLayout is used to find where the first line breaks; the strings are cut from the text
    // at those positions. The result has one or two entries.
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        first.setLineWidth(width);
        lines << text.mid(first.textStart(), first.textLength()).trimmed();
        QTextLine second = layout.createLine();
        if (second.isValid()) {
            // Everything from the second line's start to the end of the text, so a third or later
            // line is folded in here and cut by the ellipsis.
            const QString rest = text.mid(second.textStart()).trimmed();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        }
    }
    layout.endLayout();
    // At least one entry, so the title keeps the height of a line and the chips below do not move
    // up.
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// Multiplies the alpha the colour already has, so calls can be chained: an opaque colour taken to
// 0.45 and then faded by 0.72 ends at 0.324.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The border is optional and is read only when set; the disabled colours fade too, since a sent
// line can have its corrections switched off.
ZelvoButton::Colors faded(ZelvoButton::Colors colors, bool fade) {
    if (!fade) return colors;
    colors.background = withAlpha(colors.background, kSentOpacity);
    colors.foreground = withAlpha(colors.foreground, kSentOpacity);
    if (colors.border) colors.border = withAlpha(*colors.border, kSentOpacity);
    colors.disabledBackground = withAlpha(colors.disabledBackground, kSentOpacity);
    colors.disabledForeground = withAlpha(colors.disabledForeground, kSentOpacity);
    return colors;
}

ZelvoButton *actionButton(QWidget *parent, const QString &text) {
    auto *button = new ZelvoButton(text, parent);
    button->setFont(actionFont());
    button->setCornerRadius(10);
    return button;
}

// There is no visible text on these buttons, so the label serves as both the accessible name and
// the tooltip.
ZelvoButton *stepperButton(QWidget *parent, ZelvoIcon icon, const QString &label) {
    auto *button = new ZelvoButton(QString(), parent);
    button->setIconOnly(true);
    button->setZelvoIcon(icon, 19);
    button->setCornerRadius(10);
    button->setAccessibleName(label);
    button->setToolTip(label);
    return button;
}

// Measured from the text rather than asked of the button. The literals passed from _geometryFor
// therefore have to stay the same as the captions given in the constructor.
int actionWidth(const QString &text) {
    return std::max(ZelvoMetrics::minControlHeight, 24 + QFontMetrics(actionFont()).horizontalAdvance(text));
}

} // namespace

WaiterCheckItemRow::WaiterCheckItemRow(QWidget *parent)
    : QWidget(parent) {
    // The height depends on the wrapping, so the policy lets the layout ask heightForWidth; Fixed
    // keeps it from stretching or squeezing the card.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    _options = actionButton(this, QStringLiteral("Options"));
    _void = actionButton(this, QStringLiteral("Annuler"));
    _comp = actionButton(this, QStringLiteral("Offert"));
    _decrement = stepperButton(this, ZelvoIcon::remove, QStringLiteral("Retirer un article"));
    _increment = stepperButton(this, ZelvoIcon::add, QStringLiteral("Ajouter un article"));
    connect(_options, &QAbstractButton::clicked, this, &WaiterCheckItemRow::edit);
    connect(_void, &QAbstractButton::clicked, this, &WaiterCheckItemRow::voidLine);
    connect(_comp, &QAbstractButton::clicked, this, &WaiterCheckItemRow::comp);
    connect(_decrement, &QAbstractButton::clicked, this, &WaiterCheckItemRow::decrement);
    connect(_increment, &QAbstractButton::clicked, this, &WaiterCheckItemRow::increment);

    // The visible chip is painted by the row. This child lies over it to carry an accessible name
    // and an object name, lets mouse events through and draws no background that would hide the
    // chip.
    _compBadge = new QWidget(this);
    _compBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    _compBadge->setAttribute(Qt::WA_NoSystemBackground);
    _compBadge->setAccessibleName(QStringLiteral("OFFERT"));
    _compBadge->hide();
    _restyle();
}

// Returns false and does no work when the view equals the current one; true means the row was
// updated.
bool WaiterCheckItemRow::setView(const WaiterCheckItemRowView &view) {
    if (view == _view) return false;
    // Both comparisons need the old view, so they come before the assignment.
    const bool keysChanged = view.productId != _view.productId;
    const bool looksChanged = view.fullySent != _view.fullySent;
    _view = view;
    if (keysChanged) {
        _options->setObjectName(QStringLiteral("check_options_") + _view.productId);
        _void->setObjectName(QStringLiteral("check_void_") + _view.productId);
        _comp->setObjectName(QStringLiteral("check_comp_") + _view.productId);
        _decrement->setObjectName(QStringLiteral("check_dec_") + _view.productId);
        _increment->setObjectName(QStringLiteral("check_inc_") + _view.productId);
        _compBadge->setObjectName(QStringLiteral("check_comp_badge_") + _view.productId);
    }
    _options->setVisible(_view.canEdit);
    _void->setVisible(_view.canVoid);
    _void->setEnabled(_view.correctionsAvailable);
    // The comp button has no visibility flag, unlike options and void: it stays in place and is
    // only disabled. The stepper buttons are not affected by correctionsAvailable.
    _comp->setEnabled(_view.correctionsAvailable);
    _compBadge->setVisible(_view.comp);
    setAccessibleName(_view.title);
    // fullySent is the one view field the button colours depend on; the other colours are read
    // again at each paint.
    if (looksChanged) _restyle();
    // The old height is read before the cache is dropped. No real width is -1, so the next
    // _geometryFor measures again; without this the new texts would be drawn in the old
    // rectangles. The parent layout is disturbed only if the height differs.
    const int oldHeight = _geometry.height;
    _geometry.width = -1;
    if (_geometryFor(width()).height != oldHeight) updateGeometry();
    _placeChildren();
    update();
    return true;
}

// Holds one width at a time. The returned reference is to that cache, so a later call with another
// width changes what it refers to.
const WaiterCheckItemRow::Geometry &WaiterCheckItemRow::_geometryFor(int width) const {
    if (_geometry.width == width) return _geometry;
    Geometry g;
    g.width = width;
    const int inner = std::max(1, width - 2 * kPad);

    const QFontMetrics amountMetrics(amountFont());
    const int amountWidth = amountMetrics.horizontalAdvance(_view.amountText) + 2;
    // Title column: what the amount leaves, less a gap of 12. For a width of 320 and an amount 60
    // wide, inner is 296, the title spans 224 from x 12 and the amount starts at 248. The floor of
    // 40 keeps a positive width to wrap in on very narrow rows.
    const int left = std::max(40, inner - amountWidth - 12);
    g.amountRect = QRect(kPad + inner - amountWidth, kPad, amountWidth, amountMetrics.height());

    const QFontMetrics titleMetrics(titleFont());
    g.titleLines = twoLines(_view.title, titleFont(), left);
    g.titleRect = QRect(kPad, kPad, left, int(g.titleLines.size()) * titleMetrics.lineSpacing());

    // The chips flow under the label, wrapping within its column.
    const QFontMetrics chipMetrics(chipFont());
    auto addChip = [&](Piece piece, const QString &text, int x, int y) {
        const int iconRoom = piece == Piece::course ? kCourseIcon + 4 : 0;
        const int w = 2 * kChipPad + iconRoom + chipMetrics.horizontalAdvance(text);
        // Wraps only when something already stands on the line; a chip wider than the column stays
        // at its start instead of leaving an empty line above it.
        if (x > kPad && x + w > kPad + left) {
            x = kPad;
            y += kChipHeight + 4;
        }
        g.chips.append({piece, QRect(x, y, w, kChipHeight), text});
        return std::pair{x + w + kChipGap, y};
    };
    auto [x, y] = addChip(Piece::kitchen, _view.kitchenText, kPad, g.titleRect.bottom() + 1 + 6);
    std::tie(x, y) = addChip(Piece::course, WaiterCourseLooks::label(_view.course), x, y);
    if (_view.comp) {
        std::tie(x, y) = addChip(Piece::comp, QStringLiteral("OFFERT"), x, y);
        // Taken from the stored chip, not from x and y, because the chip may have wrapped and the
        // returned position is already past it.
        g.compChip = g.chips.last().rect;
    }
    // The chips or the amount, whichever reaches lower. QRect::bottom() is the last pixel inside,
    // hence the + 1.
    int bottom = std::max(y + kChipHeight, g.amountRect.bottom() + 1);

    const QFontMetrics subMetrics(subFont());
    // An empty text takes no room, not even a gap. The first line shown sits 8 below the chips and
    // the next ones 3 apart, so with bottom at 70 and two texts 17 high they start at 78 and 98.
    auto addSub = [&](Piece piece, const QString &text) {
        if (text.isEmpty()) return;
        const QRect bound = subMetrics.boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap, text);
        const int top = bottom + (g.subLines.isEmpty() ? 8 : 3);
        g.subLines.append({piece, QRect(kPad, top, inner, bound.height()), text});
        bottom = top + bound.height();
    };
    addSub(Piece::options, _view.optionsText);
    addSub(Piece::note, _view.noteText);
    addSub(Piece::compReason, _view.compReasonText);

    // The actions wrap across the card: the buttons from the left, the
    // stepper (one piece) at the right end of its row.
    struct Item {
        QRect *rect;
        int width;
    };
    // Each item points at the rectangle to fill, inside g or the local stepper. Buttons that are
    // not offered are left out, so the others close up and their own rectangles stay null.
    QList<Item> items;
    QRect stepper;
    if (_view.canEdit) items.append({&g.options, actionWidth(QStringLiteral("Options"))});
    if (_view.canVoid) items.append({&g.voidButton, actionWidth(QStringLiteral("Annuler"))});
    items.append({&g.compButton, actionWidth(QStringLiteral("Offert"))});
    items.append({&stepper, 2 * kStepper + kQuantityBox});
    int top = bottom + 10;
    int at = kPad;
    for (const Item &item : std::as_const(items)) {
        // Buttons of 70, 70 and 60 followed by a stepper of 122 in a 320 wide card: the stepper
        // would start at 236 and end at 358, past 308, so it moves to a new row.
        if (at > kPad && at + item.width > kPad + inner) {
            at = kPad;
            top += kStepper + 6;
        }
        *item.rect = QRect(at, top, item.width, kStepper);
        at += item.width + kActionGap;
    }
    // Pushed right after the flow has chosen its row. right() is inclusive, so the last pixel is
    // one less than the edge.
    stepper.moveRight(kPad + inner - 1);
    top += kStepper + 6;
    g.decrement = QRect(stepper.topLeft(), QSize(kStepper, kStepper));
    g.quantity = QRect(stepper.left() + kStepper, stepper.top(), kQuantityBox, kStepper);
    g.increment = QRect(g.quantity.right() + 1, stepper.top(), kStepper, kStepper);
    // The loop leaves top at the start of the last row; the step above adds that row and a gap,
    // and the gap is taken off again here before the bottom padding.
    g.height = top - 6 + kPad;
    _geometry = g;
    return _geometry;
}

int WaiterCheckItemRow::heightForWidth(int width) const { return _geometryFor(width).height; }

QSize WaiterCheckItemRow::sizeHint() const {
    // Without a width yet, 320 is assumed; measuring at zero would wrap the texts into the
    // narrowest columns and give a far too tall hint.
    const int w = width() > 0 ? width() : 320;
    return {w, heightForWidth(w)};
}

// Runs after each resize and each changed view. Children the view hides are skipped, as their
// rectangles are null or belong to no chip.
void WaiterCheckItemRow::_placeChildren() {
    const Geometry &g = _geometryFor(width());
    if (_view.canEdit) _options->setGeometry(g.options);
    if (_view.canVoid) _void->setGeometry(g.voidButton);
    _comp->setGeometry(g.compButton);
    _decrement->setGeometry(g.decrement);
    _increment->setGeometry(g.increment);
    if (_view.comp) _compBadge->setGeometry(g.compChip);
}

void WaiterCheckItemRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _placeChildren();
}

bool WaiterCheckItemRow::event(QEvent *event) {
    // The buttons hold copies of the palette colours, so a theme change has to push new ones; the
    // painted parts follow from the update() in _restyle.
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterCheckItemRow::_restyle() {
    const bool fade = _view.fullySent;
    const QColor surface = WaiterPalette::surface(this);
    const QColor border = WaiterPalette::border(this);
    const QColor muted = WaiterPalette::inkMuted(this);
    const QColor violet = WaiterCheckItemRowView::compColor();
    const QColor danger = WaiterPalette::danger(this);
    _options->setColors(faded({surface, WaiterPalette::inkPrimary(this), border, surface, muted}, fade));
    _void->setColors(faded({surface, danger, withAlpha(danger, 0.45), surface, muted}, fade));
    _comp->setColors(faded({surface, violet, withAlpha(violet, 0.45), surface, muted}, fade));
    const ZelvoButton::Colors stepper =
        faded({surface, WaiterPalette::inkPrimary(this), border, surface, muted}, fade);
    _decrement->setColors(stepper);
    _increment->setColors(stepper);
    update();
}

void WaiterCheckItemRow::paintEvent(QPaintEvent *) {
    const Geometry &g = _geometryFor(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_view.fullySent) p.setOpacity(kSentOpacity);

    const QColor violet = WaiterCheckItemRowView::compColor();
    const QColor amber = WaiterCheckItemRowView::heldColor();
    QColor border = WaiterPalette::border(this);
    // A comped line that is also held gets the comp border.
    if (_view.comp)
        border = withAlpha(violet, 0.55);
    else if (_view.held)
        border = withAlpha(amber, 0.5);
    QPainterPath card;
    // Half a pixel inwards, so the 1 pixel pen falls on whole pixels and is not cut at the
    // widget's edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(card, WaiterPalette::recessed(this));
    p.setPen(QPen(border, 1));
    p.drawPath(card);

    const QColor ink = WaiterPalette::inkPrimary(this);
    p.setFont(titleFont());
    p.setPen(ink);
    const int lineHeight = QFontMetrics(titleFont()).lineSpacing();
    // The lines were already broken in _geometryFor; each is drawn as a single line so that it
    // cannot wrap a second time.
    for (int i = 0; i < g.titleLines.size(); ++i) {
        p.drawText(
            QRect(g.titleRect.left(), g.titleRect.top() + i * lineHeight, g.titleRect.width(), lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, g.titleLines[i]);
    }

    p.setFont(amountFont());
    p.setPen(_view.comp ? violet : ink);
    p.drawText(g.amountRect, Qt::AlignRight | Qt::AlignVCenter, _view.amountText);

    p.setFont(chipFont());
    for (const Text &chip : g.chips) {
        QColor color = violet;
        if (chip.piece == Piece::kitchen)
            color = WaiterCheckItemRowView::kitchenColor(_view.kitchen, WaiterPalette::accent(this));
        else if (chip.piece == Piece::course)
            color = WaiterCourseLooks::color(_view.course);
        p.setPen(QPen(withAlpha(color, 0.35), 1));
        p.setBrush(withAlpha(color, 0.14));
        const QRectF box = QRectF(chip.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        int x = chip.rect.left() + kChipPad;
        if (chip.piece == Piece::course) {
            // The icon and the 4 after it are the iconRoom counted by addChip; changing one
            // without the other would clip the label. The device pixel ratio keeps the icon sharp
            // on dense screens.
            p.drawPixmap(x, chip.rect.center().y() - kCourseIcon / 2 + 1,
                         ZelvoIcons::pixmap(WaiterCourseLooks::chipIcon(_view.course), color, kCourseIcon,
                                            devicePixelRatioF()));
            x += kCourseIcon + 4;
        }
        p.setPen(color);
        p.drawText(QRect(x, chip.rect.top(), chip.rect.right() - x, chip.rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, chip.text);
    }

    p.setFont(subFont());
    for (const Text &line : g.subLines) {
        QColor color = WaiterPalette::inkSecondary(this);
        if (line.piece == Piece::note)
            color = amber;
        else if (line.piece == Piece::compReason)
            color = violet;
        p.setPen(color);
        // Same wrap flag, font and width as in addSub, so the text breaks as it was measured and
        // fits its rectangle.
        p.drawText(line.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.text);
    }

    p.setFont(quantityFont());
    p.setPen(ink);
    // The number is not a widget: the row paints it in the gap left between the two stepper
    // buttons.
    p.drawText(g.quantity, Qt::AlignCenter, _view.quantityText);
}
