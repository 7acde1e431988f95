/*
 * Asks for a guest count and hands it to the coroutine that waits on the sheet. show() builds the
 * sheet for the host's size and awaits an int; the constructor creates the widgets once and picks
 * a layout that stays fixed afterwards. Tiles and stepper buttons all go through _select(), which
 * clamps the count into _selectedCovers and calls _restyle(), the one place that copies that count
 * into tiles, chip, stepper and confirm button. Confirming finishes the sheet with the count as it
 * then stands.
 */
#include "CoversPickerSheet.h"

#include "ZelvoMetrics.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoSoundCue.h"
#include "ZelvoTypography.h"
#include "theme/WaiterPalette.h"
#include "widgets/WaiterGlyphButton.h"
#include "widgets/WaiterLabels.h"
#include "widgets/WaiterTableLooks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using WaiterLabels::plainLabel;
using WaiterLabels::setInk;

namespace {

// The 44 x 44 soft-accent square with the table kind's glyph.
class KindTile : public QWidget {
public:
    KindTile(TableKind kind, QWidget *parent)
        : QWidget(parent)
        , _kind(kind) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(WaiterPalette::accentSoft(this));
        p.drawRoundedRect(rect(), 12, 12);
        // The inset of 11 on each side leaves a 22 x 22 glyph centred in the 44 square.
        WaiterGlyphs::paint(p, WaiterTableLooks::kindGlyph(_kind), QRectF(rect()).adjusted(11, 11, -11, -11),
                            WaiterPalette::accent(this));
    }

private:
    TableKind _kind;
};

} // namespace

// Clamps in 64 bits before narrowing, so a huge seat number cannot wrap in the cast. 0 seats gives
// 1, 6 gives 6 and 12 gives 8, so the sheet opens with a tile selected and larger groups are
// reached by the stepper.
int CoversPickerSheet::initialCovers(qint64 seats) { return int(std::clamp<qint64>(seats, 1, 8)); }

// Only exactly 1 takes the singular: 1 gives "1 couvert", 4 gives "4 couverts". Both the
// constructor and _restyle() use it, so the button reads the same at first and after each change.
QString CoversPickerSheet::confirmLabel(int covers) {
    return QStringLiteral("Ouvrir la table · %1 ").arg(covers) +
           (covers == 1 ? QStringLiteral("couvert") : QStringLiteral("couverts"));
}

CoversPickerSheet::CoversPickerSheet(const RestaurantTable &table, QSize screen, QWidget *parent)
    : ZelvoOverlay(parent)
    , _table(table) {
    setObjectName(QStringLiteral("covers_picker_sheet"));
    // Fixed at construction from the size passed in. 800 x 400 is compact with one row of eight,
    // 500 x 400 is compact with two rows of four, and 800 x 600 is roomy with two rows of four.
    _compact = screen.height() < 480;
    _singleRow = _compact && screen.width() >= 560;
    // Must be set before the widgets are built, because the confirm button's first label reads it.
    _selectedCovers = initialCovers(table.seats());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(_compact ? 12 : 16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    _kindTile = new KindTile(table.tableKind(), this);
    header->addWidget(_kindTile);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    _title =
        plainLabel(this, QStringLiteral("covers_title"), QStringLiteral("Ouvrir ") + table.numberOrName());
    // The Ignored width policy drops the text's own width from the layout, so a long table name
    // cannot push the sheet wider; the titles take what the tile and chip leave.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZelvoTypography::style(18, QFont::Bold).applyTo(_title);
    _subtitle = plainLabel(this, QStringLiteral("covers_subtitle"),
                           QStringLiteral("Nombre de couverts · Capacité %1 places").arg(table.seats()));
    _subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZelvoTypography::style(13, QFont::Medium).applyTo(_subtitle);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    _chip = plainLabel(this, QStringLiteral("covers_large_group_chip"));
    _chip->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the Window colour that _restyle() puts in its
    // palette.
    _chip->setAutoFillBackground(true);
    _chip->setContentsMargins(10, 4, 10, 4);
    ZelvoPalette::tabularFigures(QFont::Bold, 13).applyTo(_chip);
    header->addWidget(_chip);
    column->addLayout(header);

    auto *tiles = new QGridLayout;
    const int spacing = _compact ? 8 : 10;
    tiles->setHorizontalSpacing(spacing);
    tiles->setVerticalSpacing(spacing);
    const int columns = _singleRow ? 8 : 4;
    // Tiles are appended in order, so index i in _tiles stands for i + 1 covers; _restyle()
    // depends on this. With four columns tile 6 lands on row 1, column 1 (5 / 4 and 5 % 4); with
    // eight it lands on row 0, column 5.
    for (int n = 1; n <= 8; ++n) {
        auto *tile = new ZelvoButton(QString::number(n), this);
        tile->setObjectName(QStringLiteral("covers_tile_%1").arg(n));
        tile->setFixedHeight(_compact ? 46 : 62);
        tile->setTextPixelSize(_compact ? 18 : 22, QFont::Bold);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tile->setAccessibleName(QStringLiteral("%1 couverts").arg(n));
        // n is captured by value, as the loop variable is gone by the time a tile is clicked.
        connect(tile, &QAbstractButton::clicked, this, [this, n] { _select(n); });
        tiles->addWidget(tile, (n - 1) / columns, (n - 1) % columns);
        _tiles << tile;
    }
    column->addLayout(tiles);

    auto *group = new QHBoxLayout;
    group->setSpacing(10);
    _groupLabel =
        plainLabel(this, QStringLiteral("covers_large_group_label"), QStringLiteral("Grand groupe (9+)"));
    ZelvoTypography::style(14, QFont::DemiBold).applyTo(_groupLabel);
    group->addWidget(_groupLabel, 1);
    _minus = new WaiterGlyphButton(WaiterGlyph::minus, QString(), this);
    _minus->setObjectName(QStringLiteral("covers_minus_btn"));
    _minus->setSquare(ZelvoMetrics::stepperButtonSize);
    _minus->setAccessibleName(QStringLiteral("Moins un couvert"));
    connect(_minus, &QAbstractButton::clicked, this, [this] { _select(_selectedCovers - 1); });
    group->addWidget(_minus);
    _count = plainLabel(this, QStringLiteral("covers_count_text"));
    // A fixed width keeps the minus and plus buttons in place when the count goes from 9 to 10.
    _count->setFixedWidth(34);
    _count->setAlignment(Qt::AlignCenter);
    ZelvoPalette::tabularFigures(QFont::Bold, 18).applyTo(_count);
    group->addWidget(_count);
    _plus = new WaiterGlyphButton(WaiterGlyph::plus, QString(), this);
    _plus->setObjectName(QStringLiteral("covers_plus_btn"));
    _plus->setSquare(ZelvoMetrics::stepperButtonSize);
    _plus->setAccessibleName(QStringLiteral("Plus un couvert"));
    connect(_plus, &QAbstractButton::clicked, this, [this] { _select(_selectedCovers + 1); });
    group->addWidget(_plus);
    column->addLayout(group);

    _confirm = new WaiterGlyphButton(WaiterGlyph::menu, confirmLabel(_selectedCovers), this);
    _confirm->setObjectName(QStringLiteral("covers_confirm_open_btn"));
    _confirm->setFixedHeight(_compact ? 50 : 56);
    _confirm->setTextPixelSize(16, QFont::Bold);
    _confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reads _selectedCovers at the click, not when connecting, so it returns the latest choice, as
    // the same int type that show() awaits.
    connect(_confirm, &QAbstractButton::clicked, this, [this] {
        ZelvoSoundCue::tapWithHaptic();
        finish<int>(_selectedCovers);
    });
    column->addWidget(_confirm);

    // Has to come last: _restyle() uses the child pointers without null checks. It also gives the
    // chip and the count their first text.
    _restyle();
}

// The table is taken by value so that the coroutine owns its copy. A null host gives none, which
// the caller sees just like a dismissal.
QCoro::Task<std::optional<int>> CoversPickerSheet::show(ZelvoOverlayHost *host, RestaurantTable table) {
    if (!host) co_return std::nullopt;
    auto *sheet = new CoversPickerSheet(table, host->size());
    co_return co_await host->showSheet<int>(sheet);
}

// The steppers pass the count plus or minus one unchecked and rely on this clamp: 31 becomes 30
// and 0 becomes 1. The cue plays even when the count stays the same.
void CoversPickerSheet::_select(int covers) {
    ZelvoSoundCue::tapWithHaptic();
    _selectedCovers = std::clamp(covers, minCovers, maxCovers);
    _restyle();
}

// Colours are pushed into the children rather than looked up by them, so a theme change has to run
// _restyle() again. The event still goes on to the base class.
bool CoversPickerSheet::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return ZelvoOverlay::event(event);
}

void CoversPickerSheet::_restyle() {
    const QColor accent = WaiterPalette::accent(this);
    for (int i = 0; i < _tiles.size(); ++i) {
        // From 9 covers up no tile matches, so all eight go back to the plain colours and the chip
        // and stepper show the count instead.
        const bool selected = i + 1 == _selectedCovers;
        _tiles[i]->setColors(
            selected ? ZelvoButton::Colors{accent, WaiterPalette::accentInk(this), accent, accent,
                                           WaiterPalette::accentInk(this)}
                     : ZelvoButton::Colors{WaiterPalette::recessed(this), WaiterPalette::inkPrimary(this),
                                           WaiterPalette::border(this), WaiterPalette::recessed(this),
                                           WaiterPalette::inkMuted(this)});
        _tiles[i]->setProperty("selected", selected);
    }
    const bool large = _selectedCovers > 8;
    _chip->setVisible(large);
    _chip->setText(QStringLiteral("%1 couv.").arg(_selectedCovers));
    // Changes two roles on a copy of the chip's palette, leaving its other roles as they were.
    QPalette chip = _chip->palette();
    chip.setColor(QPalette::Window, WaiterPalette::accentSoft(this));
    chip.setColor(QPalette::WindowText, accent);
    _chip->setPalette(chip);
    _count->setText(QString::number(_selectedCovers));
    // The literals mirror minCovers and maxCovers: minus goes off at 1 and plus at 30. Change them
    // together with those constants.
    _minus->setEnabled(_selectedCovers >= 2);
    _plus->setEnabled(_selectedCovers <= 29);
    QColor faded = WaiterPalette::inkMuted(this);
    faded.setAlphaF(0.45);
    const ZelvoButton::Colors stepper{WaiterPalette::recessed(this), WaiterPalette::inkPrimary(this),
                                      WaiterPalette::border(this), WaiterPalette::recessed(this), faded};
    _minus->setColors(stepper);
    _plus->setColors(stepper);
    _confirm->setText(confirmLabel(_selectedCovers));
    _confirm->setColors(
        {accent, WaiterPalette::accentInk(this), std::nullopt, accent, WaiterPalette::accentInk(this)});
    setInk(_title, WaiterPalette::inkPrimary(this));
    setInk(_subtitle, WaiterPalette::inkSecondary(this));
    setInk(_groupLabel, WaiterPalette::inkPrimary(this));
    setInk(_count, WaiterPalette::inkPrimary(this));
    // The tile looks up its colours while painting, so a repaint is enough.
    _kindTile->update();
}
