/*
 * Filters a catalogue by category and search text and hands the matching dishes to the grid, under
 * a search field, a row of category pills and a strip of set menus. Filter changes meet in
 * _refilter(), which stores the matching positions in _shown; the grid gets each cell's view
 * through a callback that reads _shown and _catalogue, so the two must match whenever it asks.
 * Taps come back as product ids and leave as signals carrying the whole product. In compact layout
 * the header and the body move into one outer scroll area, and the grid is told which band of it
 * is visible.
 */
#include "WaiterCataloguePane.h"

#include "ZelvoIcons.h"
#include "ZelvoMetrics.h"
#include "ZelvoPalette.h"
#include "ZelvoSoundCue.h"
#include "rules/WaiterCatalogueRules.h"
#include "theme/WaiterPalette.h"
#include "utils/HospitalityCulinaryArt.h"
#include "utils/ZelvoCurrency.h"
#include "widgets/WaiterFonts.h"
#include "widgets/order/WaiterDishGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Side margin shared by the search field and both rows, which keeps their left edges in line.
constexpr int kSide = 12;
constexpr int kComboNameMax = 160;

const QFont &pillFont(bool bold) { return WaiterFonts::font(14, bold ? QFont::Bold : QFont::DemiBold); }

// A category pill: the category's icon, then its name. Selected: accent fill
// and border, accent ink; else surface fill, the border colour, the icon in
// the category's own colour.
class CategoryPill : public QAbstractButton {
public:
    // The label is drawn and picks the icon and its colour, while the value is what a click
    // selects. They are passed apart because the "Tous" pill stands for allCategoriesValue().
    CategoryPill(const QString &label, const QString &value, QWidget *parent)
        : QAbstractButton(parent)
        , _value(value)
        , _icon(ZelvoIcons::forCategory(HospitalityCulinaryArt::iconForCategory(label)))
        , _categoryInk(QColor::fromRgba(HospitalityCulinaryArt::accentForCategory(label))) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setMinimumHeight(ZelvoMetrics::minControlHeight);
    }

    const QString &value() const { return _value; }
    void setSelected(bool selected) {
        if (selected == _selected) return;
        _selected = selected;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        // Measured in bold even when not selected, so a pill keeps its width and its neighbours do
        // not shift when the selection moves. The parts are padding 16, icon 18, gap 6, name,
        // padding 16.
        const int w = 16 + 18 + 6 + QFontMetrics(pillFont(true)).horizontalAdvance(text()) + 16;
        return {w, ZelvoMetrics::minControlHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = WaiterPalette::accent(this);
        const QColor fill = _selected ? accent : WaiterPalette::surface(this);
        const QColor border = _selected ? accent : WaiterPalette::border(this);
        const QColor label = _selected ? WaiterPalette::accentInk(this) : WaiterPalette::inkPrimary(this);
        const QColor iconInk = _selected ? WaiterPalette::accentInk(this) : _categoryInk;
        // The pill is drawn 5 px lower than the widget is high, yet the whole widget takes the
        // click. The half pixels keep the 1 px border sharp.
        const QRectF box = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
        p.setPen(QPen(isDown() ? accent : border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const qreal x = box.left() + 16;
        // The pixmap is made for the screen's pixel ratio, so it stays sharp on dense displays;
        // the empty source rectangle means the whole pixmap.
        p.drawPixmap(QRectF(x, box.center().y() - 9, 18, 18),
                     ZelvoIcons::pixmap(_icon, iconInk, 18, devicePixelRatioF()), QRectF());
        p.setFont(pillFont(_selected));
        p.setPen(label);
        // 24 is the icon's 18 plus the gap of 6 counted in sizeHint(); the two must change
        // together.
        p.drawText(QRectF(x + 24, box.top(), box.right() - x - 24, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus()) {
            QColor ring = accent;
            ring.setAlphaF(0.5);
            p.setPen(QPen(ring, 2));
            p.setBrush(Qt::NoBrush);
            // The ring lies inside the pill, as a widget cannot paint beyond its own rectangle.
            p.drawRoundedRect(box.adjusted(2, 2, -2, -2), box.height() / 2 - 2, box.height() / 2 - 2);
        }
    }

private:
    QString _value;
    ZelvoIcon _icon;
    QColor _categoryInk;
    bool _selected = false;
};

// A set menu of the strip: the offer icon, the name on one line (cut beyond
// 160) and its price in a tag, in an accent frame.
class ComboCard : public QAbstractButton {
public:
    ComboCard(const ComboMenu &combo, const QString &currencySymbol, QWidget *parent)
        : QAbstractButton(parent)
        , _price(ZelvoCurrency::formatCompact(combo.priceTtc(), currencySymbol)) {
        setText(combo.name());
        setAccessibleName(combo.name());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setMinimumHeight(48);
    }

    QSize sizeHint() const override {
        const qreal name = qMin<qreal>(kComboNameMax, QFontMetricsF(nameFont()).horizontalAdvance(text()));
        // A name 100 wide and a price 30 wide give a tag of 46 and 12 + 20 + 8 + 100 + 10 + 46 +
        // 10 = 206, plus 2 for the frame's inset of 0.75 on each side.
        return {int(std::ceil(12 + 20 + 8 + name + 10 + _tagWidth() + 10)) + 2, 48};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = WaiterPalette::accent(this);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(QPen(accent, 1.5));
        p.setBrush(isDown() ? WaiterPalette::accentSoft(this) : WaiterPalette::surface(this));
        p.drawRoundedRect(box, 12, 12);
        qreal x = box.left() + 12;
        p.drawPixmap(QRectF(x, box.center().y() - 10, 20, 20),
                     ZelvoIcons::pixmap(ZelvoIcon::sell, accent, 20, devicePixelRatioF()), QRectF());
        // The icon's 20 plus the gap of 8.
        x += 28;
        const qreal tagW = _tagWidth();
        // The tag keeps its full width and the name gets the rest, 160 at most. With the 208 of
        // the example in sizeHint(), the room is 207.25 - 9 - 46 - 9 - 40.75 = 102.5, so a name of
        // 100 is not cut by rounding.
        const qreal nameRoom = qMax<qreal>(0, qMin<qreal>(kComboNameMax, box.right() - 9 - tagW - 9 - x));
        const QString name = QFontMetricsF(nameFont()).elidedText(text(), Qt::ElideRight, nameRoom);
        p.setFont(nameFont());
        p.setPen(WaiterPalette::inkPrimary(this));
        p.drawText(QRectF(x, box.top(), nameRoom + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        const QRectF tag(box.right() - 10 - tagW, box.center().y() - 12, tagW, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(WaiterPalette::accentSoft(this));
        p.drawRoundedRect(tag, 8, 8);
        p.setFont(priceFont());
        p.setPen(accent);
        p.drawText(tag, Qt::AlignCenter, _price);
        if (hasFocus()) {
            QColor ring = accent;
            ring.setAlphaF(0.5);
            p.setPen(QPen(ring, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 10, 10);
        }
    }

private:
    static const QFont &nameFont() { return WaiterFonts::font(14, QFont::Bold); }
    static const QFont &priceFont() { return WaiterFonts::font(13, QFont::Bold); }
    // Padding of 8 on each side of the price; sizeHint() and the painting both use it, so the
    // measured and the drawn tag agree.
    qreal _tagWidth() const { return 16 + QFontMetricsF(priceFont()).horizontalAdvance(_price); }

    QString _price;
};

// Makes a row of buttons that scrolls sideways without showing a bar. The inner widget that takes
// the buttons is handed back through `content` and belongs to the scroll area.
QScrollArea *sidewaysRow(QWidget *parent, QWidget **content, int height) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row fills the viewport while its buttons fit and grows past it, and so scrolls, when
    // they do not.
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(height);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *row = new QWidget(scroll);
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kSide, 0, kSide, 0);
    layout->setSpacing(8);
    // Keeps the buttons to the left. It stays the last item for good, so buttons have to be
    // inserted before it by index, not appended.
    layout->addStretch(1);
    scroll->setWidget(row);
    *content = row;
    return scroll;
}

// Old buttons leave the layout and hide at once, so they never stand beside their successors.
// Deletion waits for the event loop, since the click of one of them may still be running when its
// row is rebuilt.
void clearRow(QWidget *row, QList<QAbstractButton *> &buttons) {
    for (QAbstractButton *button : std::as_const(buttons)) {
        row->layout()->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    buttons.clear();
}

} // namespace

// Builds two homes for the header and the body, the pane's own column and the compact scroll area,
// and starts in the column with the scroll area hidden.
WaiterCataloguePane::WaiterCataloguePane(QWidget *parent)
    : QWidget(parent)
    , _selectedCategory(WaiterCatalogueRules::allCategoriesValue()) {
    setObjectName(QStringLiteral("waiter_catalogue_pane"));

    _top = new QWidget(this);
    auto *topLayout = new QVBoxLayout(_top);
    topLayout->setContentsMargins(0, 10, 0, 4);
    topLayout->setSpacing(8);
    _buildSearchField();
    auto *fieldBox = new QHBoxLayout;
    fieldBox->setContentsMargins(kSide, 0, kSide, 0);
    fieldBox->addWidget(_searchField);
    topLayout->addLayout(fieldBox);
    _pillsScroll = sidewaysRow(_top, &_pillsRow, 48);
    topLayout->addWidget(_pillsScroll);
    _combosStrip = sidewaysRow(_top, &_combosRow, 52);
    _combosStrip->setObjectName(QStringLiteral("waiter_combos_strip"));
    // Takes no room until _rebuildCombos() finds an active set menu.
    _combosStrip->hide();
    topLayout->addWidget(_combosStrip);

    _body = new QWidget(this);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    _grid = new WaiterDishGrid(_body);
    // Moves and resizes of the grid shift its visible band in compact layout; eventFilter()
    // watches for them.
    _grid->installEventFilter(this);
    connect(_grid, &WaiterDishGrid::productTapped, this, [this](qint64 id) { _onGridTap(id, false); });
    connect(_grid, &WaiterDishGrid::optionsTapped, this, [this](qint64 id) { _onGridTap(id, true); });
    _bodyLayout->addWidget(_grid, 1);
    _emptyText = new QLabel(QStringLiteral("Aucun article ne correspond à votre filtre."), _body);
    _emptyText->setTextFormat(Qt::PlainText);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setWordWrap(true);
    _emptyText->setFont(WaiterFonts::font(15, QFont::Medium));
    _emptyText->setContentsMargins(24, 24, 24, 24);
    _emptyText->hide();
    // The grid and this text have the same stretch and _refilter() shows one of them at a time, so
    // the visible one fills the body.
    _bodyLayout->addWidget(_emptyText, 1);

    _compactScroll = new QScrollArea(this);
    _compactScroll->setObjectName(QStringLiteral("waiter_catalogue_compact_scroll"));
    _compactScroll->setFrameShape(QFrame::NoFrame);
    _compactScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _compactScroll->setWidgetResizable(true);
    _compactScroll->setAutoFillBackground(false);
    _compactScroll->viewport()->setAutoFillBackground(false);
    auto *compactContent = new QWidget(_compactScroll);
    compactContent->setAutoFillBackground(false);
    auto *compactLayout = new QVBoxLayout(compactContent);
    compactLayout->setContentsMargins(0, 0, 0, 0);
    compactLayout->setSpacing(0);
    _compactScroll->setWidget(compactContent);
    _compactScroll->hide();
    QScrollBar *outer = _compactScroll->verticalScrollBar();
    connect(outer, &QScrollBar::valueChanged, this, &WaiterCataloguePane::_updateCompactBand);
    // The content can grow or shrink without the scroll value moving, so the range is watched as
    // well.
    connect(outer, &QScrollBar::rangeChanged, this, &WaiterCataloguePane::_updateCompactBand);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addWidget(_top);
    _column->addWidget(_body, 1);
    _column->addWidget(_compactScroll, 1);

    // Until setCatalogue() is called the row holds the "Tous" pill alone. _restyle() comes last
    // because it touches widgets created throughout the constructor.
    _rebuildPills();
    _refilter();
    _restyle();
}

void WaiterCataloguePane::_buildSearchField() {
    _searchField = new QLineEdit(_top);
    _searchField->setObjectName(QStringLiteral("menu_search_field"));
    _searchField->setPlaceholderText(QStringLiteral("Rechercher un plat, boisson…"));
    _searchField->setFont(WaiterFonts::font(15));
    _searchField->setMinimumHeight(48);
    // Both actions start without an icon; _restyle() supplies them in the theme's colours.
    _searchIcon = _searchField->addAction(QIcon(), QLineEdit::LeadingPosition);
    _clearAction = _searchField->addAction(QIcon(), QLineEdit::TrailingPosition);
    _clearAction->setToolTip(QStringLiteral("Effacer la recherche"));
    _clearAction->setText(QStringLiteral("Effacer la recherche"));
    _clearAction->setVisible(false);
    connect(_clearAction, &QAction::triggered, this, [this] { _searchField->clear(); });
    // Typing, the clear action and setSearchQuery() all end up here, so the query follows the
    // field whatever changed it.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        _clearAction->setVisible(!text.isEmpty());
        if (text == _searchQuery) return;
        _searchQuery = text;
        _refilter(true);
    });
}

// The index, the position map and the remembered option answers derive from the catalogue and are
// renewed with it. _shown still holds positions in the old product list until _refilter() at the
// end, so nothing before that call may make the grid ask for views.
void WaiterCataloguePane::setCatalogue(Catalogue catalogue) {
    // Compared now, because the move on the next line overwrites the old symbol.
    const bool symbolChanged = catalogue.currencySymbol != _catalogue.currencySymbol;
    _catalogue = std::move(catalogue);
    _index = WaiterCatalogueIndex(_catalogue.products);
    _positionById.clear();
    _positionById.reserve(_catalogue.products.size());
    // insert() overwrites, hence the walk from the end: ids 7, 8, 7 leave 7 at position 0.
    for (int i = int(_catalogue.products.size()) - 1; i >= 0; --i)
        _positionById.insert(_catalogue.products.at(i).id(), i); // the first of a repeated id wins
    _requiredOptions.clear();

    const QStringList categories =
        WaiterCatalogueRules::availableCategories(_catalogue.categories, _catalogue.products);
    // An unchanged list keeps its pills, so a plain refresh does not take the keyboard focus or
    // the scroll position from the row.
    if (categories != _categories) {
        _categories = categories;
        _rebuildPills();
    }
    QList<ComboMenu> active;
    for (const ComboMenu &combo : std::as_const(_catalogue.combos)) {
        if (combo.isActive()) active.append(combo);
    }
    // A new symbol alone also needs new cards, as each card holds its price as finished text.
    if (active != _activeCombos || symbolChanged) {
        _activeCombos = active;
        _rebuildCombos();
    }
    _refilter();
}

void WaiterCataloguePane::setCartQuantities(QHash<qint64, int> counts) {
    if (counts == _cartCounts) return;
    _cartCounts = std::move(counts);
    // Quantities alter neither which dishes match nor their order, so the cells stay and only
    // their views are built again.
    _grid->refreshViews();
}

void WaiterCataloguePane::setCompact(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    _applyCompact();
}

void WaiterCataloguePane::setTextScale(qreal scale) { _grid->setTextScale(scale); }

void WaiterCataloguePane::setSearchQuery(const QString &text) { _searchField->setText(text); }

void WaiterCataloguePane::setSelectedCategory(const QString &value) {
    // A click on the pill already selected stops here, and the grid keeps its scroll position.
    if (value == _selectedCategory) return;
    _selectedCategory = value;
    for (QAbstractButton *button : std::as_const(_pills)) {
        // The cast holds because _rebuildPills() fills the list with CategoryPill objects.
        auto *pill = static_cast<CategoryPill *>(button);
        pill->setSelected(pill->value() == _selectedCategory);
    }
    _refilter(true);
}

QList<Product> WaiterCataloguePane::filteredProducts() const {
    QList<Product> out;
    out.reserve(_shown.size());
    // _shown holds positions, so the products come out in the order the grid shows them.
    for (int position : _shown) out.append(_catalogue.products.at(position));
    return out;
}

QList<ModifierGroup> WaiterCataloguePane::matchingModifierGroups(const Product &product) const {
    return WaiterCatalogueRules::matchingModifierGroups(_catalogue.modifierGroups, product);
}

void WaiterCataloguePane::_rebuildPills() {
    // Needed first: the new pills are inserted from index 0, where the old ones would still stand.
    clearRow(_pillsRow, _pills);
    auto *layout = static_cast<QHBoxLayout *>(_pillsRow->layout());
    QList<std::pair<QString, QString>> entries; // label, value
    entries.append({QStringLiteral("Tous"), WaiterCatalogueRules::allCategoriesValue()});
    for (const QString &name : std::as_const(_categories)) entries.append({name, name});
    int at = 0;
    for (const auto &[label, value] : entries) {
        auto *pill = new CategoryPill(label, value, _pillsRow);
        const bool all = value == WaiterCatalogueRules::allCategoriesValue();
        // The pill for all categories has the fixed name `cat_pill_all`; the others carry their
        // category's name.
        pill->setObjectName(QStringLiteral("cat_pill_") + (all ? QStringLiteral("all") : value));
        pill->setSelected(value == _selectedCategory);
        // The lambda needs its own copy, as the list of entries is gone by the time the pill is
        // clicked.
        const QString chosen = value;
        connect(pill, &QAbstractButton::clicked, this, [this, chosen] {
            ZelvoSoundCue::click();
            setSelectedCategory(chosen);
        });
        // The running index keeps the pills in order and in front of the closing stretch.
        layout->insertWidget(at++, pill);
        pill->show();
        _pills.append(pill);
    }
}

void WaiterCataloguePane::_rebuildCombos() {
    clearRow(_combosRow, _comboCards);
    auto *layout = static_cast<QHBoxLayout *>(_combosRow->layout());
    int at = 0;
    for (const ComboMenu &combo : std::as_const(_activeCombos)) {
        auto *card = new ComboCard(combo, _catalogue.currencySymbol, _combosRow);
        card->setObjectName(QStringLiteral("waiter_combo_card_") + combo.id());
        // Each card sends the set menu it was built from, even if _activeCombos has been replaced
        // since.
        const ComboMenu tapped = combo;
        connect(card, &QAbstractButton::clicked, this, [this, tapped] { emit comboTapped(tapped); });
        layout->insertWidget(at++, card);
        card->show();
        _comboCards.append(card);
    }
    _combosStrip->setVisible(!_activeCombos.isEmpty());
}

void WaiterCataloguePane::_refilter(bool fromTop) {
    // Positions in the product list, one per cell: if the dishes at 2 and 5 match, cell 0 shows
    // the dish at 2 and cell 1 the one at 5.
    _shown = _index.filter(_selectedCategory, _searchQuery);
    QList<qint64> ids;
    ids.reserve(_shown.size());
    for (int position : std::as_const(_shown)) ids.append(_catalogue.products.at(position).id());
    const bool empty = ids.isEmpty();
    // A new search or pill starts at the first dish; a refresh of the
    // catalogue keeps the place.
    if (fromTop) _grid->scrollToTop();
    // In compact layout the outer area does the scrolling, header included, so it has to go back
    // as well.
    if (fromTop && _compact) _compactScroll->verticalScrollBar()->setValue(0);
    // Only the ids are handed over now. The callback reads _shown when it is called, so _shown
    // must already hold the new result.
    _grid->setCells({std::move(ids), [this](int cell) { return _viewForCell(cell); }});
    _grid->setVisible(!empty);
    _emptyText->setVisible(empty);
    // Swapping the grid and the empty text changes the heights inside the scroll area, so the band
    // is measured again.
    if (_compact) _updateCompactBand();
}

// Goes from cell to position to product; `cell` must be below the size of _shown.
WaiterDishCardView WaiterCataloguePane::_viewForCell(int cell) const {
    const Product &product = _catalogue.products.at(_shown.at(cell));
    // The price callback is optional; without one the product's own price is shown.
    const double price = _catalogue.effectivePrice ? _catalogue.effectivePrice(product) : product.priceTtc();
    return WaiterDishCardView::from(product, price, _catalogue.currencySymbol,
                                    _cartCounts.value(product.id()), _hasRequiredOptions(product),
                                    _catalogue.resolveMediaPath);
}

// The answer is remembered by product id until the next setCatalogue(), so the groups are matched
// once per product and not each time a view is built. The memo is written even though the method
// is const.
bool WaiterCataloguePane::_hasRequiredOptions(const Product &product) const {
    auto it = _requiredOptions.constFind(product.id());
    if (it != _requiredOptions.cend()) return *it;
    const bool required = WaiterCatalogueRules::anyDemandsChoice(matchingModifierGroups(product));
    _requiredOptions.insert(product.id(), required);
    return required;
}

void WaiterCataloguePane::_onGridTap(qint64 productId, bool forceOptions) {
    const auto it = _positionById.constFind(productId);
    // An id the current catalogue does not hold is dropped without a signal.
    if (it == _positionById.cend()) return;
    // Copied, so the product stays valid if a receiver of the signal replaces the catalogue.
    const Product product = _catalogue.products.at(*it);
    emit productTapped(product, forceOptions);
}

// The same two widgets are moved between the two homes, not rebuilt, so the search text, the pills
// and the selection survive the switch.
void WaiterCataloguePane::_applyCompact() {
    auto *compactLayout = static_cast<QVBoxLayout *>(_compactScroll->widget()->layout());
    if (_compact) {
        // Into the scroll first: the grid then takes its full height there,
        // never in the pane's own column.
        _column->removeWidget(_top);
        _column->removeWidget(_body);
        // Adding to this layout also makes the scroll area's content the parent; the body gets the
        // spare height.
        compactLayout->addWidget(_top);
        compactLayout->addWidget(_body, 1);
        _compactScroll->show();
        _grid->setCompact(true);
    } else {
        // Scrolling by itself again before it goes back into the column,
        // whose minimum height would otherwise take the whole grid's.
        _grid->setCompact(false);
        // Drops the minimum that _updateCompactBand() set, which would otherwise still press on
        // the pane's own column.
        _emptyText->setMinimumHeight(0);
        compactLayout->removeWidget(_top);
        compactLayout->removeWidget(_body);
        _top->setParent(this);
        _body->setParent(this);
        // Indexes 0 and 1 put the two back above the scroll area, which never left the column.
        _column->insertWidget(0, _top);
        _column->insertWidget(1, _body, 1);
        _compactScroll->hide();
    }
    // setParent() hides a widget, so both have to be shown again.
    _top->show();
    _body->show();
    if (_compact) _updateCompactBand();
}

// Translates the outer scroll position into the grid's own coordinates, so the grid knows which
// part of its full height can be seen.
void WaiterCataloguePane::_updateCompactBand() {
    if (!_compact) return;
    // With a viewport of 600 and a header of 130 the text gets at least 470; a header taller than
    // the viewport gives 0.
    const int viewportHeight = _compactScroll->viewport()->height();
    // The empty text fills what the search field and the pills leave.
    _emptyText->setMinimumHeight(std::max(0, viewportHeight - _top->sizeHint().height()));
    // Scrolled to 300 with the grid starting at 130, the band begins at 170. Scrolled to 0 it
    // begins at -130, above the grid's first row.
    const int gridTop = _grid->mapTo(_compactScroll->widget(), QPoint(0, 0)).y();
    _grid->setVisibleBand(_compactScroll->verticalScrollBar()->value() - gridTop, viewportHeight);
}

bool WaiterCataloguePane::eventFilter(QObject *watched, QEvent *event) {
    // The event is only observed; the base class result is returned, so the grid still handles it.
    if (watched == _grid && _compact && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _updateCompactBand();
    return QWidget::eventFilter(watched, event);
}

void WaiterCataloguePane::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new height changes the viewport even when the scroll value and its range stay the same.
    if (_compact) _updateCompactBand();
}

bool WaiterCataloguePane::event(QEvent *event) {
    // Style sheets, palettes and icons hold fixed colours, so a theme change must set them again;
    // a repaint alone would keep the old ones.
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterCataloguePane::_restyle() {
    using WaiterPalette::css;
    // Border and side padding add up to 8 in both states, 1 + 7 and 2 + 6, so the text does not
    // move sideways when the field gets the focus.
    _searchField->setStyleSheet(
        QStringLiteral("QLineEdit#menu_search_field { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 14px; padding: 0 7px; selection-background-color: %4; }"
                       "QLineEdit#menu_search_field:focus { border: 2px solid %5; padding: 0 6px; }")
            .arg(css(WaiterPalette::surface(this)), css(WaiterPalette::inkPrimary(this)),
                 css(WaiterPalette::border(this)), css(WaiterPalette::accentSoft(this)),
                 css(WaiterPalette::accent(this))));
    QPalette fieldPalette = _searchField->palette();
    // The placeholder takes its colour from the palette, as the sheet above sets none for it.
    fieldPalette.setColor(QPalette::PlaceholderText, WaiterPalette::inkMuted(this));
    _searchField->setPalette(fieldPalette);
    _searchIcon->setIcon(ZelvoIcons::icon(ZelvoIcon::search, WaiterPalette::inkMuted(this), 20));
    _clearAction->setIcon(ZelvoIcons::icon(ZelvoIcon::close, WaiterPalette::inkSecondary(this), 20));
    // Slim scroll bars in the theme's colours, without arrows.
    const QString bar =
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 40px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(css(WaiterPalette::strongBorder(this)));
    // Both bars get the sheet, because the grid scrolls by itself in the normal layout and the
    // outer area does in compact.
    _grid->verticalScrollBar()->setStyleSheet(bar);
    _compactScroll->verticalScrollBar()->setStyleSheet(bar);
    QPalette emptyPalette = _emptyText->palette();
    emptyPalette.setColor(QPalette::WindowText, WaiterPalette::inkMuted(this));
    _emptyText->setPalette(emptyPalette);
    // Pills and set menu cards look their theme colours up while painting, so a repaint is enough
    // for them.
    for (QAbstractButton *button : std::as_const(_pills)) button->update();
    for (QAbstractButton *button : std::as_const(_comboCards)) button->update();
    update();
}

void WaiterCataloguePane::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The rows and scroll areas have their own background fill turned off, so this colour shows
    // through behind them.
    p.fillRect(rect(), WaiterPalette::canvas(this));
}
