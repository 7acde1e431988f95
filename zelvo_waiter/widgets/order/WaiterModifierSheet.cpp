/*
 * Builds and runs the sheet in which a dish's options, course, hold flag, kitchen note and
 * quantity are chosen, and returns the finished cart line. The widgets are made once in _build;
 * what the user picks lives in _state, not in the widgets. A tap or a typed character goes to a
 * small handler that changes _state, after which _refresh writes texts, colours and enabled states
 * back from it. show awaits the overlay's result, which _confirm delivers through finish. Widget
 * lists are matched to their data by index, so both must keep the same order.
 */
#include "WaiterModifierSheet.h"

#include "ZelvoButton.h"
#include "ZelvoIcons.h"
#include "ZelvoMetrics.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoSoundCue.h"
#include "ZelvoTypography.h"
#include "theme/WaiterCourseLooks.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/WaiterLabels.h"
#include "widgets/WaiterScrollBars.h"
#include "widgets/WaiterTwoLineTitle.h"
#include "widgets/order/WaiterModifierChip.h"
#include "widgets/order/WaiterModifierFlowLayout.h"
#include "widgets/order/WaiterModifierHoldRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

// These three stay the same in every theme, unlike the WaiterPalette colours, which _refresh reads
// anew each time.
const QColor kAllergenRed = QColor::fromRgba(0xFFDC2626);
const QColor kHoldAmber = QColor::fromRgba(0xFFD97706);
const QColor kSatisfiedGreen = QColor::fromRgba(0xFF059669);

constexpr int kConfirmHeight = 54;
constexpr int kPillHeight = 46;

// The colour is taken by value, so the caller's own, often a shared constant, keeps its alpha.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A filled rounded box: the divider and the allergen notice's background.
class FillBox : public QWidget {
public:
    FillBox(int radius, QWidget *parent)
        : QWidget(parent)
        , _radius(radius) {}
    void setFill(const QColor &fill) {
        // _refresh sets the divider's fill on each pass, so an unchanged colour must not cost a
        // repaint.
        if (fill == _fill) return;
        _fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    int _radius;
    QColor _fill;
};

// The header row: its title wraps over two lines inside it, but it never
// reports a height for a width, so that the sheet's own layout stays without
// one and the body, not the whole sheet, scrolls.
class HeaderBar : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return false; }
};

// The course chips in one row that scrolls sideways when the sheet is narrow;
// room for the scroll bar only while it is needed.
class SidewaysStrip : public QScrollArea {
public:
    explicit SidewaysStrip(QWidget *parent)
        : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Neither the viewport nor the area fills its background, so what the sheet paints behind
        // them shows through.
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setFixedHeight(ZelvoMetrics::minControlHeight);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        // The row overflows when its minimum width, the sum of the chips' fixed minimums and gaps,
        // exceeds the strip. The test looks at widths only, so the further resize caused by the
        // new height arrives at the same answer and the sequence ends.
        const bool needsBar = widget() && widget()->minimumSizeHint().width() > width();
        setFixedHeight(ZelvoMetrics::minControlHeight +
                       (needsBar ? horizontalScrollBar()->sizeHint().height() + 4 : 0));
    }
};

// Without a resolver from the opener the picture's path is used as it is.
std::optional<QString> keepMediaPath(const QString &) { return std::nullopt; }

// Sets only the font; the ink depends on the theme and is given by setInk in _refresh.
QLabel *caption(QWidget *parent, const QString &text) {
    auto *label = plainLabel(parent, {}, text);
    ZelvoTypography::tabularFigures(std::nullopt, 12, {.fontWeight = QFont::Bold, .letterSpacing = 0.8})
        .applyTo(label);
    return label;
}

} // namespace

WaiterModifierSheet::WaiterModifierSheet(QString currencySymbol, QList<ModifierGroup> groups,
                                         MediaPathResolver resolveMediaPath, Product product,
                                         double basePrice, std::optional<CartItem> existingItem,
                                         QWidget *parent)
    : ZelvoOverlay(parent)
    , _currencySymbol(std::move(currencySymbol))
    , _state(std::move(product), std::move(groups), basePrice, std::move(existingItem)) {
    setObjectName(QStringLiteral("modifier_sheet"));
    setSheetHeightLimit(heightFraction, heightFloor);
    // _refresh writes to nearly every widget that _build creates, so the build has to come first.
    _build(resolveMediaPath);
    _refresh();
}

QCoro::Task<std::optional<CartItem>> WaiterModifierSheet::show(ZelvoOverlayHost *host, QString currencySymbol,
                                                               QList<ModifierGroup> groups,
                                                               MediaPathResolver resolveMediaPath,
                                                               Product product, double basePrice,
                                                               std::optional<CartItem> existingItem) {
    // Without a host nothing is built, and the caller gets the same empty result type it must
    // already handle.
    if (!host) co_return std::nullopt;
    auto *sheet =
        new WaiterModifierSheet(std::move(currencySymbol), std::move(groups), std::move(resolveMediaPath),
                                std::move(product), basePrice, std::move(existingItem));
    QCoro::Task<std::optional<CartItem>> pending = host->showSheet<CartItem>(sheet);
    // The coroutine is suspended here while the sheet is open. _confirm ends it with a CartItem,
    // the type showSheet is asked for above.
    std::optional<CartItem> line = co_await pending;
    co_return line;
}

// Creates the widgets and connections once, from top to bottom: header, divider, scrolling body,
// confirm button. Colours that follow the theme and texts that follow the state are left out here,
// since _refresh fills them in right after.
void WaiterModifierSheet::_build(const MediaPathResolver &resolveMediaPath) {
    const Product &product = _state.product();
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(20, 4, 20, 16);
    _column->setSpacing(0);

    // Header: the dish, its unit price and the quantity stepper.
    _header = new HeaderBar(this);
    auto *header = new QHBoxLayout(_header);
    header->setContentsMargins(0, 0, 0, 12);
    header->setSpacing(12);
    _artwork = new CulinaryDishArtwork(_header);
    _artwork->setObjectName(QStringLiteral("modifier_artwork"));
    _artwork->setFixedSize(50, 50);
    _artwork->setArt(DishArt{.imagePath = Product::resolveImagePath(product.imagePath()),
                             .dishName = product.label(),
                             .category = product.category(),
                             .topLeftRadius = 12,
                             .topRightRadius = 12,
                             .bottomRightRadius = 12,
                             .bottomLeftRadius = 12,
                             .resolver = resolveMediaPath ? resolveMediaPath : keepMediaPath});
    header->addWidget(_artwork, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addStretch(1);
    _title = new WaiterTwoLineTitle(product.label(), _header);
    _title->setObjectName(QStringLiteral("modifier_title"));
    ZelvoTypography::style(16, QFont::Bold).applyTo(_title);
    const int titleLine = QFontMetrics(_title->font()).lineSpacing();
    // Caps the title at two lines, with 2 pixels to spare.
    _title->setMaximumHeight(2 * titleLine + 2);
    titles->addWidget(_title);
    _price = plainLabel(_header);
    _price->setObjectName(QStringLiteral("modifier_unit_price_text"));
    ZelvoPalette::tabularFigures(QFont::Bold, 15).applyTo(_price);
    titles->addWidget(_price);
    titles->addStretch(1);
    header->addLayout(titles, 1);

    // The buttons show an icon and no text, so the name passed in is what a screen reader and the
    // tooltip have to offer.
    auto stepButton = [this](ZelvoIcon icon, const QString &key, const QString &name) {
        auto *button = new ZelvoButton(QString(), _header);
        button->setObjectName(key);
        button->setZelvoIcon(icon, 22);
        button->setIconOnly(true);
        button->setAccessibleName(name);
        button->setToolTip(name);
        return button;
    };
    _minus =
        stepButton(ZelvoIcon::remove, QStringLiteral("modifier_qty_minus_btn"), QStringLiteral("Moins un"));
    // Both step buttons share one handler; _refresh disables whichever of them the state no longer
    // allows.
    connect(_minus, &QAbstractButton::clicked, this, [this] { _stepQuantity(-1); });
    header->addWidget(_minus, 0, Qt::AlignVCenter);
    _quantity = plainLabel(_header);
    _quantity->setObjectName(QStringLiteral("modifier_qty_text"));
    _quantity->setAlignment(Qt::AlignCenter);
    _quantity->setFixedWidth(36);
    ZelvoPalette::tabularFigures(QFont::Bold, 18).applyTo(_quantity);
    header->addWidget(_quantity, 0, Qt::AlignVCenter);
    _plus = stepButton(ZelvoIcon::add, QStringLiteral("modifier_qty_plus_btn"), QStringLiteral("Plus un"));
    connect(_plus, &QAbstractButton::clicked, this, [this] { _stepQuantity(1); });
    header->addWidget(_plus, 0, Qt::AlignVCenter);
    const int priceLine = QFontMetrics(_price->font()).lineSpacing();
    // Reserves room for a two-line title even when it takes one, because HeaderBar reports no
    // height for a width. With a title line of 20 and a price line of 18 the texts need 42 + 2 +
    // 18 = 62, more than the artwork's 50; the final 12 is the header's bottom margin, so the
    // minimum is 74.
    _header->setMinimumHeight(qMax(50, 2 * titleLine + 2 + titles->spacing() + priceLine) + 12);
    _column->addWidget(_header);

    _divider = new FillBox(0, this);
    _divider->setFixedHeight(1);
    _column->addWidget(_divider);

    // Body: the groups, the course, the hold flag and the note; it scrolls.
    _body = new QScrollArea(this);
    _body->setObjectName(QStringLiteral("modifier_body"));
    _body->setFrameShape(QFrame::NoFrame);
    _body->setWidgetResizable(true);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body is the part that gives way when the sheet is short, but it keeps at least this
    // much.
    _body->setMinimumHeight(36);
    _body->viewport()->setAutoFillBackground(false);
    _body->setAutoFillBackground(false);
    _bodyContent = new QWidget;
    auto *body = new QVBoxLayout(_bodyContent);
    body->setContentsMargins(0, 16, 8, 16); // clear of the thin scroll bar
    body->setSpacing(20);
    // The sections are parented to _bodyContent, so it has to exist before this loop.
    for (const ModifierGroup &group : _state.groups()) body->addWidget(_buildModifierGroupSection(group));

    auto *courseSection = new QVBoxLayout;
    courseSection->setSpacing(10);
    _courseCaption = caption(_bodyContent, QStringLiteral("ORDRE DE SERVICE"));
    courseSection->addWidget(_courseCaption);
    auto *strip = new SidewaysStrip(_bodyContent);
    _courseStrip = strip;
    auto *chipRow = new QWidget;
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (const CourseType course : CourseTypes::all) {
        auto *chip = new WaiterModifierChip(chipRow);
        chip->setObjectName(QStringLiteral("course_chip_") + CourseTypes::name(course));
        chip->setLabel(WaiterCourseLooks::label(course));
        chip->setChipIcon(WaiterCourseLooks::chipIcon(course));
        // Must follow the label and the icon, which decide the hint. The scroll area resizes its
        // content to fit, so without this minimum a narrow strip would squeeze the chips and elide
        // their labels instead of scrolling.
        chip->setMinimumWidth(chip->sizeHint().width());
        connect(chip, &QAbstractButton::clicked, this, [this, course] { _selectCourse(course); });
        chips->addWidget(chip);
        // Appended in the order of CourseTypes::all; _refresh finds a chip's course by its index
        // there.
        _courseChips << chip;
    }
    chips->addStretch(1);
    strip->setWidget(chipRow);
    // QScrollArea::setWidget turns the content's background filling on, so it can only be switched
    // off afterwards. The same holds for _bodyContent below.
    chipRow->setAutoFillBackground(false);
    courseSection->addWidget(strip);
    body->addLayout(courseSection);

    _holdRow = new WaiterModifierHoldRow(_bodyContent);
    _holdRow->setObjectName(QStringLiteral("modifier_hold_toggle"));
    // The row itself is not checkable, so its tap asks for the opposite of the state, while the
    // switch sends the value it has just taken. Both end in _setHeld.
    connect(_holdRow, &QAbstractButton::clicked, this, [this] { _setHeld(!_state.isHeld()); });
    connect(_holdRow, &WaiterModifierHoldRow::switched, this, [this](bool held) { _setHeld(held); });
    body->addWidget(_holdRow);

    auto *noteSection = new QVBoxLayout;
    noteSection->setSpacing(10);
    _quickCaption = caption(_bodyContent, QStringLiteral("NOTE CUISINE RAPIDE"));
    noteSection->addWidget(_quickCaption);
    // The layout has no parent until addLayout below, so the chips get theirs explicitly.
    auto *quick = new WaiterModifierFlowLayout(8);
    const QStringList quickNotes = WaiterModifierSelection::quickNotes();
    for (int i = 0; i < quickNotes.size(); ++i) {
        const QString text = quickNotes.at(i);
        auto *chip = new WaiterModifierChip(_bodyContent);
        chip->setObjectName(QStringLiteral("modifier_quick_note_%1").arg(i));
        chip->setLabel(text);
        // Whether a note is an allergen depends only on its text, so this icon is set once and
        // _refresh changes just the chip's look.
        if (WaiterModifierSelection::_isAllergenNote(text)) chip->setChipIcon(ZelvoIcon::warning);
        connect(chip, &QAbstractButton::clicked, this, [this, text] { _toggleQuickNote(text); });
        quick->addWidget(chip);
        _quickChips << chip;
    }
    noteSection->addLayout(quick);
    _note = new QLineEdit(_bodyContent);
    _note->setObjectName(QStringLiteral("modifier_note_field"));
    _note->setPlaceholderText(QStringLiteral("Précision cuisine (ex. bien cuit, allergie…)"));
    _note->setFixedHeight(48);
    _note->setFont(ZelvoTypography::font(14));
    // Filled in before textChanged is connected: otherwise an existing note would run _refresh
    // now, while the notice and the confirm button have not been created.
    _note->setText(_state.note());
    connect(_note, &QLineEdit::textChanged, this, [this](const QString &text) {
        _state.setNote(text);
        _refresh();
    });
    // The keyboard's "done": the note is complete, the field lets go.
    connect(_note, &QLineEdit::returnPressed, _note, &QWidget::clearFocus);
    noteSection->addWidget(_note);
    body->addLayout(noteSection);

    auto *notice = new FillBox(12, _bodyContent);
    // White on this red does not depend on the theme, so the notice is coloured here once;
    // _refresh only shows or hides it.
    notice->setFill(kAllergenRed);
    _notice = notice;
    _notice->setObjectName(QStringLiteral("modifier_allergen_notice"));
    auto *noticeRow = new QHBoxLayout(_notice);
    noticeRow->setContentsMargins(14, 10, 14, 10);
    noticeRow->setSpacing(10);
    _noticeIcon = new QLabel(_notice);
    _noticeIcon->setFixedSize(20, 20);
    _noticeIcon->setPixmap(ZelvoIcons::pixmap(ZelvoIcon::warning, Qt::white, 20, devicePixelRatioF()));
    noticeRow->addWidget(_noticeIcon, 0, Qt::AlignVCenter);
    _noticeText = plainLabel(
        _notice, {}, QStringLiteral("ALLERGÈNE / ATTENTION — Alerte rouge affichée en cuisine (KDS)"));
    // Wrapping makes the notice's height depend on its width, which is why heightForWidth has to
    // ask for it at the inner width.
    _noticeText->setWordWrap(true);
    ZelvoTypography::style(13, QFont::Bold, Qt::white).applyTo(_noticeText);
    noticeRow->addWidget(_noticeText, 1);
    body->addWidget(_notice);
    // Takes up spare height, so a short body keeps its sections at the top rather than spreading
    // them.
    body->addStretch(1);

    _body->setWidget(_bodyContent);
    _bodyContent->setAutoFillBackground(false);
    _column->addWidget(_body, 1);

    // Footer: the confirm button.
    _column->addSpacing(12);
    _confirmButton = new ZelvoButton(QString(), this);
    _confirmButton->setObjectName(QStringLiteral("modifier_confirm_btn"));
    _confirmButton->setFixedHeight(kConfirmHeight);
    _confirmButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _confirmButton->setTextPixelSize(16, QFont::Bold);
    connect(_confirmButton, &QAbstractButton::clicked, this, &WaiterModifierSheet::_confirm);
    _column->addWidget(_confirmButton);
}

// Builds one group's title, badge and option pills, and records them in _sections together with
// the group. _refresh later works from that record alone, so a section missing there would never
// be coloured or show its choice.
QWidget *WaiterModifierSheet::_buildModifierGroupSection(const ModifierGroup &group) {
    auto *section = new QWidget(_bodyContent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    GroupSection entry;
    entry.group = group;
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    entry.name = plainLabel(section, {}, group.name());
    // Ignored lets a long group name be squeezed below its hint, so it cannot widen the section or
    // push the badge out; the stretch of 1 still gives it the free width.
    entry.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZelvoTypography::style(15, QFont::Bold).applyTo(entry.name);
    titleRow->addWidget(entry.name, 1);
    entry.badge = plainLabel(section);
    entry.badge->setObjectName(QStringLiteral("modifier_badge_") + group.id());
    entry.badge->setFont(ZelvoTypography::font(11.5, QFont::Bold));
    titleRow->addWidget(entry.badge, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto *pills = new WaiterModifierFlowLayout(8);
    for (const ProductModifier &option : group.modifiers()) {
        auto *pill = new WaiterModifierChip(section);
        pill->setObjectName(QStringLiteral("modifier_opt_") + option.id());
        pill->setChipHeight(kPillHeight);
        pill->setLabel(option.name());
        // Only a surcharge above half a cent is shown: 0.50 gets a plus sign and the formatted
        // amount, while 0, 0.004 or a negative difference leaves the pill without trailing text.
        if (option.priceDelta() > 0.005)
            pill->setTrailing(QStringLiteral("+") +
                              ZelvoCurrency::formatCompact(option.priceDelta(), _currencySymbol));
        // The lambda keeps its own copies of group and option, since the references it is made
        // from need not outlive this method.
        connect(pill, &QAbstractButton::clicked, this,
                [this, group, option] { _toggleModifier(group, option); });
        pills->addWidget(pill);
        // One pill per option, in the order of modifiers(); _refresh pairs them by index.
        entry.pills << pill;
    }
    column->addLayout(pills);
    _sections << entry;
    return section;
}

// Gives the height at which the whole body would show without scrolling, by adding up the column's
// items and margins. The column's spacing is 0 and is not counted, so a non-zero spacing would
// have to be added here as well. A width of 400 leaves 360 inside the side margins, and the top
// and bottom margins contribute 20.
int WaiterModifierSheet::heightForWidth(int width) const {
    const QMargins m = _column->contentsMargins();
    const int inner = qMax(0, width - m.left() - m.right());
    int height = m.top() + m.bottom();
    for (int i = 0; i < _column->count(); ++i) {
        QLayoutItem *item = _column->itemAt(i);
        // The scroll area's own hint does not tell how tall its content is, so the content is
        // measured directly. A visible notice is already part of that height; its room, with one
        // gap of the body's spacing, is added only while it is hidden, so the total stays steady
        // when it appears.
        if (item->widget() == _body) {
            height += _bodyContent->heightForWidth(inner);
            // Room kept for the allergen notice, so that typing one does not
            // push the rest out of sight.
            if (_notice->isHidden())
                height += _notice->heightForWidth(inner) + _bodyContent->layout()->spacing();
        } else if (item->widget()) {
            // The larger of the two counts, so that the header's reserved two-line minimum is kept
            // when its hint is smaller.
            height += qMax(item->widget()->minimumHeight(), item->sizeHint().height());
        } else {
            // Spacers come through here, such as the 12 above the confirm button.
            height += item->sizeHint().height();
        }
    }
    return height;
}

bool WaiterModifierSheet::event(QEvent *event) {
    // The colours were handed to the widgets as values, so a theme change has to hand them out
    // again. The event still goes on to the base class.
    if (event->type() == ZelvoPalette::themeChangeEvent()) _refresh();
    return ZelvoOverlay::event(event);
}

void WaiterModifierSheet::_toggleModifier(const ModifierGroup &group, const ProductModifier &option) {
    ZelvoSoundCue::tapWithHaptic();
    // The tap is heard either way, but the widgets are updated only when the state returns true
    // for this choice.
    if (_state._toggleModifier(group, option)) _refresh();
}

void WaiterModifierSheet::_toggleQuickNote(const QString &text) {
    ZelvoSoundCue::click();
    _state._toggleQuickNote(text);
    // When the text differs, setText emits textChanged, which stores the note and refreshes. The
    // call to _refresh below also covers the case in which the field's text stays as it was.
    _note->setText(_state.note());
    _note->setCursorPosition(int(_note->text().size()));
    _refresh();
}

void WaiterModifierSheet::_stepQuantity(int delta) {
    ZelvoSoundCue::click();
    _state.stepQuantity(delta);
    _refresh();
}

void WaiterModifierSheet::_selectCourse(CourseType course) {
    ZelvoSoundCue::click();
    _state.setCourse(course);
    _refresh();
}

void WaiterModifierSheet::_setHeld(bool held) {
    ZelvoSoundCue::click();
    // After a tap on the switch, the switch has already moved by itself; _refresh then writes the
    // state's value to it and to the row, so the two agree whichever was tapped.
    _state.setHeld(held);
    _refresh();
}

void WaiterModifierSheet::_confirm() {
    // The button is disabled when confirming is not possible, but the condition is checked here
    // too, and isFinished keeps a second click from delivering a second result.
    if (!_state._canConfirm() || isFinished()) return;
    ZelvoSoundCue::tapWithHaptic();
    std::optional<CartItem> line = _state._confirm();
    // If the state returns no line, the sheet simply stays open.
    if (line) finish<CartItem>(std::move(*line));
}

// Brings every state-dependent widget into line with _state and the current theme. It does not
// work out what changed, so it can be called after any change; the costly style sheets are
// compared first and set only when they differ. It must not alter _state, since the handlers rely
// on it as their last step.
void WaiterModifierSheet::_refresh() {
    const QColor accent = WaiterPalette::accent(this);
    const QColor accentInk = WaiterPalette::accentInk(this);
    const QColor recessed = WaiterPalette::recessed(this);
    const QColor border = WaiterPalette::border(this);
    const QColor inkPrimary = WaiterPalette::inkPrimary(this);
    const QColor inkSecondary = WaiterPalette::inkSecondary(this);
    const QColor inkMuted = WaiterPalette::inkMuted(this);

    // Header
    setInk(_title, inkPrimary);
    // This is the price of one unit as the state computes it, so it is written again after each
    // change of options.
    _price->setText(ZelvoCurrency::format(_state._unitPrice(), _currencySymbol));
    setInk(_price, accent);
    _quantity->setText(QString::number(_state.quantity()));
    setInk(_quantity, inkPrimary);
    const ZelvoButton::Colors step{recessed, inkPrimary, border, recessed, withAlpha(inkMuted, 0.45)};
    _minus->setColors(step);
    _plus->setColors(step);
    _minus->setEnabled(_state.canDecreaseQuantity());
    _plus->setEnabled(_state.canIncreaseQuantity());
    // The cast is valid because _build always creates the divider as a FillBox.
    static_cast<FillBox *>(_divider)->setFill(border);
    const QString bars = WaiterScrollBars::sheetStyle(WaiterPalette::strongBorder(this));
    // Both scroll bars share one style, so a single remembered string decides for the two.
    if (bars != _scrollBarStyle) {
        _scrollBarStyle = bars;
        _body->verticalScrollBar()->setStyleSheet(bars);
        _courseStrip->horizontalScrollBar()->setStyleSheet(bars);
    }

    // Groups
    for (const GroupSection &section : std::as_const(_sections)) {
        setInk(section.name, inkPrimary);
        const WaiterModifierSelection::Badge badge = _state.badgeFor(section.group);
        // Green when satisfied, the theme's danger colour when something is missing, muted
        // otherwise. The badge's background is the same ink at 12 percent.
        const QColor badgeInk = badge.kind == WaiterModifierSelection::BadgeKind::satisfied ? kSatisfiedGreen
                                : badge.kind == WaiterModifierSelection::BadgeKind::missing
                                    ? WaiterPalette::danger(this)
                                    : inkMuted;
        section.badge->setText(badge.text);
        const QString badgeStyle =
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
                .arg(WaiterPalette::css(badgeInk), WaiterPalette::css(withAlpha(badgeInk, 0.12)));
        // A new style sheet repolishes the label: only when it changes.
        if (section.badge->styleSheet() != badgeStyle) section.badge->setStyleSheet(badgeStyle);
        for (int i = 0; i < section.pills.size(); ++i) {
            WaiterModifierChip *pill = section.pills.at(i);
            // Pill i stands for option i of the group, the order in which
            // _buildModifierGroupSection added them.
            const bool selected = _state.isSelected(section.group, section.group.modifiers().at(i));
            pill->setSelected(selected);
            // The check mark is a pill's only icon, so losing the selection removes the icon
            // altogether.
            pill->setChipIcon(selected ? std::optional<ZelvoIcon>(ZelvoIcon::check) : std::nullopt);
            pill->setLook(selected ? WaiterModifierChip::Look{accent, accent, accentInk, accentInk, 1.4}
                                   : WaiterModifierChip::Look{recessed, border, inkPrimary, inkPrimary, 1});
        }
    }

    // Course
    setInk(_courseCaption, inkSecondary);
    for (int i = 0; i < _courseChips.size(); ++i) {
        const CourseType course = CourseTypes::all[i];
        const QColor tint = WaiterCourseLooks::color(course);
        const bool selected = _state.course() == course;
        _courseChips[i]->setSelected(selected);
        // A chosen chip is filled with its course's colour; the others keep the neutral look and
        // show that colour in the icon alone.
        _courseChips[i]->setLook(selected ? WaiterModifierChip::Look{tint, tint, Qt::white, Qt::white, 1}
                                          : WaiterModifierChip::Look{recessed, border, inkPrimary, tint, 1});
    }

    // Hold
    const bool held = _state.isHeld();
    // This sets the switch without emitting clicked, so _setHeld is not entered again from here.
    _holdRow->setHeld(held);
    _holdRow->setLook({.fill = held ? withAlpha(kHoldAmber, 0.12) : recessed,
                       .border = held ? kHoldAmber : border,
                       .icon = held ? kHoldAmber : inkSecondary,
                       .title = held ? kHoldAmber : inkPrimary,
                       .subtitle = inkSecondary,
                       .switchOn = kHoldAmber,
                       .switchOff = WaiterPalette::strongBorder(this),
                       .knob = Qt::white});

    // Quick notes and the note
    setInk(_quickCaption, inkSecondary);
    const QStringList quickNotes = WaiterModifierSelection::quickNotes();
    for (int i = 0; i < _quickChips.size(); ++i) {
        const QString &text = quickNotes.at(i);
        const bool selected = _state._hasQuickNote(text);
        const bool allergen = WaiterModifierSelection::_isAllergenNote(text);
        WaiterModifierChip::Look look;
        // The allergen cases come first so that such a chip stays red even when chosen, instead of
        // taking the accent. Unchosen, it has a 10 percent red fill and a 45 percent red border.
        if (allergen && selected) {
            look = {kAllergenRed, kAllergenRed, Qt::white, Qt::white, 1};
        } else if (allergen) {
            look = {withAlpha(kAllergenRed, 0.10), withAlpha(kAllergenRed, 0.45), kAllergenRed, kAllergenRed,
                    1};
        } else if (selected) {
            look = {WaiterPalette::accentSoft(this), accent, accent, accent, 1};
        } else {
            look = {recessed, border, inkSecondary, inkSecondary, 1};
        }
        _quickChips[i]->setSelected(selected);
        _quickChips[i]->setLook(look);
    }
    const bool allergenNote = _state.noteIsAllergen();
    // The focused border is one pixel thicker and the padding one smaller, 1 + 12 = 2 + 11, so the
    // text does not shift sideways when the field gains focus.
    const QString noteStyle =
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; "
                       "padding: 0 12px; } QLineEdit:focus { border: 2px solid %4; padding: 0 11px; }")
            .arg(WaiterPalette::css(recessed), WaiterPalette::css(inkPrimary),
                 WaiterPalette::css(allergenNote ? kAllergenRed : border),
                 WaiterPalette::css(allergenNote ? kAllergenRed : accent));
    if (noteStyle != _noteStyle) {
        _noteStyle = noteStyle;
        _note->setStyleSheet(noteStyle);
        QPalette p = _note->palette();
        // The style sheet's color is meant for the typed text; the placeholder's muted ink is set
        // through the palette, after the sheet has been applied.
        p.setColor(QPalette::PlaceholderText, inkMuted);
        _note->setPalette(p);
    }
    _note->setProperty("allergen", allergenNote);
    // Follows the note as it is typed. Once the notice is visible, heightForWidth stops reserving
    // separate room for it.
    _notice->setVisible(allergenNote);

    // Footer
    const bool canConfirm = _state._canConfirm();
    _confirmButton->setText(_state.confirmLabel(_currencySymbol));
    // The same condition that _confirm checks, so the button looks available exactly when a click
    // can pass that test.
    _confirmButton->setEnabled(canConfirm);
    _confirmButton->setColors({accent, accentInk, std::nullopt, recessed, inkMuted});
}
