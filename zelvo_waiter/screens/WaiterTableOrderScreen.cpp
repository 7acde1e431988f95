// The order screen's state, its view of the client, the layout and the
// steppers; the sync step, the catalogue's adds and the kitchen sends live in
// the WaiterTableOrder*.cpp files beside this one.
#include "WaiterTableOrderScreen.h"

#include "ZelvoMessageBar.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "rules/WaiterCatalogueRules.h"
#include "rules/WaiterNoteMerge.h"
#include "rules/WaiterNoteTotals.h"
#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"
#include "widgets/order/WaiterCataloguePane.h"
#include "widgets/order/WaiterCheckPanel.h"
#include "widgets/order/WaiterDishGrid.h"
#include "widgets/order/WaiterOrderTitleBar.h"
#include "widgets/order/WaiterPhoneCheckSheet.h"
#include "widgets/order/WaiterPhoneOrderBar.h"
#include "widgets/order/WaiterSyncErrorBanner.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Holds the page's copy of the table's lines and turns it into what the widgets show. A client
// notification goes to _onClientChanged, which reloads or merges the note at once and leaves the
// drawing to a coalesced turn; a tap on a stepper changes the note directly and redraws through
// _noteEdited. _redraw then hands fresh views to the bars, the check and the catalogue.
// _hasUnsyncedChanges links these paths: it chooses between reload and merge, and decides whether
// the back key may close the page without writing. The widgets must be built before the first
// catalogue push and redraw.
constexpr int kCheckPanelWidth = 340;
// Quantities are doubles, so comparisons leave this margin: a rounding remainder must not pass for
// a unit left or a unit sent.
constexpr double kQtyEpsilon = 1e-6;

} // namespace

WaiterTableOrderScreen::WaiterTableOrderScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                                               const TableOrderRequest &request, QWidget *parent)
    : ZelvoOverlay(parent)
    , _client(client)
    , _session(session)
    , _tableId(request.tableId)
    , _waiterName(request.waiterName.trimmed().isEmpty() ? QStringLiteral("Serveur") : request.waiterName)
    , _waiterId(request.waiterId)
    , _supervisorPin(request.supervisorPin)
    , _initialGuestCount(request.initialGuestCount) {
    setObjectName(QStringLiteral("waiter_table_order_screen"));
    setFocusPolicy(Qt::StrongFocus);
    // The widgets come first because the catalogue push and the redraw at the end fill them. The
    // lines are loaded before the first redraw, so the page does not start with an empty check
    // when the client already holds lines.
    _buildLayout();
    _loadItemsFromClient();
    if (_client) {
        // Direct: the note must follow the client inside its operations,
        // before their results come back to the flows of this screen.
        connect(_client, &ZelvoSatelliteClient::changed, this, &WaiterTableOrderScreen::_onClientChanged,
                Qt::DirectConnection);
    }
    _pushCatalogue();
    _redraw();
}

WaiterTableOrderScreen::~WaiterTableOrderScreen() {
    // Comes before the signal below, because the waiting tasks may resume inside that emit and
    // must already find the screen disposed.
    markDisposed();
    if (_supervisorPin) _supervisorPin->fill(QLatin1Char('0'));
    // Tasks waiting their turn to write resume and see the screen gone.
    emit syncStepEnded();
}

bool WaiterTableOrderScreen::_gone(const LifetimeGuard<WaiterTableOrderScreen> &self) {
    // The order matters: the guard is asked first, and the screen is read through it only when it
    // still exists. A finished page counts as gone although its object may live a little longer.
    return self.gone() || self->isFinished();
}

// ---- Getters -------------------------------------------------------------------------

QString WaiterTableOrderScreen::_searchQuery() const { return _catalogue ? _catalogue->searchQuery() : QString(); }

QString WaiterTableOrderScreen::_selectedCategory() const {
    return _catalogue ? _catalogue->selectedCategory() : QStringLiteral("__ALL__");
}

// Looks the table up anew at each call, so the callers follow the client's latest state. When the
// client is gone or does not list the table, a stand-by table is built with the id as its name,
// occupied, and 2 guests unless the request gave a number, so callers need no empty case.
RestaurantTable WaiterTableOrderScreen::_table() const {
    if (_client) {
        const QList<RestaurantTable> tables = _client->tables();
        for (const RestaurantTable &table : tables) {
            if (table.id() == _tableId) return table;
        }
    }
    return RestaurantTable(RestaurantTable::Args{
        .id = _tableId,
        .floorId = QString(),
        .numberOrName = _tableId,
        .status = TableStatus::occupied,
        .waiterName = _waiterName,
        .guestCount = _initialGuestCount.value_or(2),
    });
}

// A count of zero on the table means unknown here. With 0 on the table and 4 in the request the
// result is 4; with neither it is 2.
int WaiterTableOrderScreen::_effectiveGuestCount() const {
    const qint64 guests = _table().guestCount();
    if (guests > 0) return int(guests);
    return _initialGuestCount.value_or(2);
}

// Returns the first session of this table that is active or paused. A paused one still counts, so
// its amount stays in the grand total.
std::optional<BilliardSession> WaiterTableOrderScreen::_activeBilliard() const {
    if (!_client) return std::nullopt;
    const QList<BilliardSession> sessions = _client->billiardSessions();
    for (const BilliardSession &session : sessions) {
        if (session.tableId() == _tableId &&
            (session.status() == BilliardSessionStatus::active || session.status() == BilliardSessionStatus::paused))
            return session;
    }
    return std::nullopt;
}

// Needs two agreements: the payment configuration held by the client and the right of the waiter's
// session. A missing client or session means no.
bool WaiterTableOrderScreen::_canCollectPayment() const {
    if (!_client || !_client->waiterPayConfig().isEffectivelyEnabled()) return false;
    return _session && _session->canCollectPayment();
}

double WaiterTableOrderScreen::_itemsTotalTtc() const { return WaiterNoteTotals::itemsTotalTtc(_items.lines()); }

// The billiard amount is not a line of the note; it is asked again at each call, so the total can
// change between two redraws without any edit.
double WaiterTableOrderScreen::_grandTotalTtc() const {
    double total = _itemsTotalTtc();
    if (const std::optional<BilliardSession> billiard = _activeBilliard()) total += billiard->calculateCurrentAmount();
    return total;
}

int WaiterTableOrderScreen::_totalArticleCount() const { return WaiterNoteTotals::totalArticleCount(_items.lines()); }
bool WaiterTableOrderScreen::_hasHeldItems() const { return WaiterNoteTotals::hasHeldItems(_items.lines()); }
int WaiterTableOrderScreen::_unsentImmediateCount() const { return WaiterNoteTotals::unsentImmediateCount(_items.lines()); }
int WaiterTableOrderScreen::_unsentAllCount() const { return WaiterNoteTotals::unsentAllCount(_items.lines()); }

// ---- The note and the client ---------------------------------------------------------

void WaiterTableOrderScreen::_loadItemsFromClient() {
    const QList<CartItem> lines = _client ? _client->openTableItems().value(_tableId) : QList<CartItem>();
    // The note becomes the master's lines; each keeps the identity it had here.
    _items = WaiterNoteMerge::mirror(_items, lines, _lineKeys);
    // Straight after a load the base equals the note, which tells the next merge that there is no
    // local edit yet.
    _base = _items;
    // The list itself is kept, not rebuilt: _onClientChanged recognises an unchanged list by its
    // shared storage, not by comparing lines.
    _lastTakenRemote = lines;
    _baseVersion = _client ? _client->openTableVersionFor(_tableId) : std::nullopt;
}

void WaiterTableOrderScreen::_onClientChanged() {
    if (isDisposed() || isFinished()) return;
    // Without local edits the master's lines simply replace the note. With edits they are merged,
    // so that the waiter's unsaved work survives a notification.
    if (!_hasUnsyncedChanges) {
        _loadItemsFromClient();
    } else if (!_syncInFlight) {
        // While a write is out the note is what is being written: the
        // write's own ending takes in what the master reports meanwhile.
        const QList<CartItem> remote = _client ? _client->openTableItems().value(_tableId) : QList<CartItem>();
        // An empty list from the master is not merged, so the edited note stays as it is. A list
        // sharing storage with the last one taken in is skipped, as there is nothing new in it.
        if (!remote.isEmpty() && !remote.isSharedWith(_lastTakenRemote)) _mergeRemoteItemsIntoLocal(_base, remote);
    }
    // The note is already current at this point; only the widgets wait, so a burst of
    // notifications costs one redraw.
    _scheduleRedraw();
    _bumpCheckRevision();
}

void WaiterTableOrderScreen::_bumpCheckRevision() { ++_checkRevision; }

void WaiterTableOrderScreen::_mergeRemoteItemsIntoLocal(const WaiterNote &base, const QList<CartItem> &remoteItems) {
    // The merge is completed before any member changes, because base may refer to _base itself, as
    // it does when called from _onClientChanged. Writing _base earlier would alter the merge's own
    // input.
    WaiterNoteMerge::Merged merged = WaiterNoteMerge::merge(base, _items, remoteItems, _lineKeys);
    _items = std::move(merged.note);
    _base = std::move(merged.base);
    _lastTakenRemote = remoteItems;
}

// To be called after the note has been changed: it redraws immediately from the new lines. It also
// clears an earlier sync error, so the banner goes away with the next edit.
void WaiterTableOrderScreen::_noteEdited() {
    _hasUnsyncedChanges = true;
    _syncError.reset();
    ++_editRevision;
    _redraw();
    _bumpCheckRevision();
}

void WaiterTableOrderScreen::_showMessage(const QString &text, bool isError) {
    if (isDisposed() || isFinished() || !isVisible()) return;
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    if (!host) return;
    const QWidget *window = this->window();
    // The window is measured here, not the body. A window of 800 x 510 is not a phone for the
    // message, although the body, shortened by the title bar, may fall below 500 and take the
    // phone layout.
    const bool phone = window && (window->width() < 720 || window->height() < 500);
    const ZelvoMessageKind kind = isError ? ZelvoMessageKind::failure : ZelvoMessageKind::info;
    if (phone)
        host->showMessage(this, text, kind, 14, 74);
    else
        host->showMessage(this, text, kind, 16, 16);
}

void WaiterTableOrderScreen::_incrementItem(int index) {
    // The index comes from a panel's view, which may be older than the note, so one out of range
    // is ignored.
    if (index < 0 || index >= _items.size()) return;
    const CartItem line = _items.at(index);
    // The line keeps the product as it was when added, which may be outdated. The client's current
    // product is looked up by id as well, and either of them being out of stock refuses the extra
    // unit.
    bool outOfStock = line.product().is86();
    if (_client) {
        const QList<Product> products = _client->products();
        for (const Product &product : products) {
            if (product.id() == line.product().id()) {
                outOfStock = outOfStock || product.is86();
                break;
            }
        }
    }
    if (outOfStock) {
        _showMessage(QStringLiteral("Article épuisé (86 Cuisine)"), true);
        return;
    }
    ZelvoSoundCue::click();
    _items.replace(index, line.copyWith({.quantity = line.quantity() + 1}));
    _noteEdited();
}

// Takes one unit off, but not below what the kitchen already received. With 3 units of which 2 are
// sent, the first tap leaves 2, since 2 is not under 2 minus the margin; the second would leave 1
// and is refused, with the note unchanged.
void WaiterTableOrderScreen::_decrementItem(int index) {
    if (index < 0 || index >= _items.size()) return;
    const CartItem line = _items.at(index);
    const double next = line.quantity() - 1;
    if (line.sentToKitchenQty() > kQtyEpsilon && next < line.sentToKitchenQty() - kQtyEpsilon) {
        _openVoidSentItemSheet(index);
        return;
    }
    ZelvoSoundCue::click();
    // A line with no positive quantity left is removed: 1 becomes 0 and goes, 1.5 becomes 0.5 and
    // stays.
    if (next > kQtyEpsilon)
        _items.replace(index, line.copyWith({.quantity = next}));
    else
        _items.removeAt(index);
    _noteEdited();
}

// The sheets of the corrections, the table actions and the payment are not on
// this terminal yet: their buttons stay disabled, and the "−" of a sent line
// says why nothing changes.
void WaiterTableOrderScreen::_openVoidSentItemSheet(int) {
    _showMessage(QStringLiteral("Ligne déjà envoyée en cuisine."));
}
void WaiterTableOrderScreen::_openCompItemSheet(int) {}
void WaiterTableOrderScreen::_openTableActionsSheet() {}
void WaiterTableOrderScreen::_openWaiterPayFlow() {}

// ---- Layout --------------------------------------------------------------------------

bool WaiterTableOrderScreen::isTwoPaneSize(QSize body) { return body.width() >= 720 && body.height() >= 500; }

// Creates the widgets and their connections once. The title bar, the banner and the body share a
// column, so showing the banner shortens the body.
void WaiterTableOrderScreen::_buildLayout() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _titleBar = new WaiterOrderTitleBar(this);
    connect(_titleBar, &WaiterOrderTitleBar::backRequested, this, [this] { _handleExitScreen(); });
    connect(_titleBar, &WaiterOrderTitleBar::actionsRequested, this, [this] { _openTableActionsSheet(); });
    column->addWidget(_titleBar);
    _banner = new WaiterSyncErrorBanner(this);
    _banner->hide();
    // Retry runs the same leave step as the back button, so a successful retry also goes on to
    // leave the page.
    connect(_banner, &WaiterSyncErrorBanner::retryRequested, this, [this] { _handleExitScreen(); });
    connect(_banner, &WaiterSyncErrorBanner::forceExitRequested, this, [this] { _forceExit(); });
    column->addWidget(_banner);
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("waiter_order_body"));
    // The body is a plain widget without a layout of its own; this filter is how the screen learns
    // of its new size.
    _body->installEventFilter(this);
    column->addWidget(_body, 1);

    // The catalogue, the panel and the phone bar are children of the body and are placed by hand
    // in _layoutBody, which also chooses which of the last two is visible.
    _catalogue = new WaiterCataloguePane(_body);
    connect(_catalogue, &WaiterCataloguePane::productTapped, this,
            [this](const Product &product, bool forceOptions) { _onTapProduct(product, forceOptions); });
    connect(_catalogue, &WaiterCataloguePane::comboTapped, this,
            [this](const ComboMenu &combo) { _openComboPickerSheet(combo); });
    _panel = new WaiterCheckPanel(_body);
    _panel->setObjectName(QStringLiteral("waiter_check_panel"));
    connect(_panel, &WaiterCheckPanel::incrementItem, this, &WaiterTableOrderScreen::_incrementItem);
    connect(_panel, &WaiterCheckPanel::decrementItem, this, &WaiterTableOrderScreen::_decrementItem);
    connect(_panel, &WaiterCheckPanel::editItem, this, [this](int index) { _editCartItem(index); });
    connect(_panel, &WaiterCheckPanel::voidItem, this, &WaiterTableOrderScreen::_openVoidSentItemSheet);
    connect(_panel, &WaiterCheckPanel::compItem, this, &WaiterTableOrderScreen::_openCompItemSheet);
    connect(_panel, &WaiterCheckPanel::sendToKitchen, this, [this](bool claimHeld) { _sendToKitchen(claimHeld); });
    connect(_panel, &WaiterCheckPanel::payTable, this, &WaiterTableOrderScreen::_openWaiterPayFlow);
    connect(_panel, &WaiterCheckPanel::tableActions, this, &WaiterTableOrderScreen::_openTableActionsSheet);
    _phoneBar = new WaiterPhoneOrderBar(_body);
    connect(_phoneBar, &WaiterPhoneOrderBar::openCheck, this, [this] { _openPhoneCheckSheet(); });
}

bool WaiterTableOrderScreen::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    // The base class still receives the event after the restyle, so its own handling is not lost.
    return ZelvoOverlay::event(event);
}

bool WaiterTableOrderScreen::eventFilter(QObject *watched, QEvent *event) {
    // The body's height changes with the banner, not only with the window.
    if (watched == _body && event->type() == QEvent::Resize) _layoutBody();
    return ZelvoOverlay::eventFilter(watched, event);
}

void WaiterTableOrderScreen::resizeEvent(QResizeEvent *event) {
    ZelvoOverlay::resizeEvent(event);
    _layoutBody();
}

void WaiterTableOrderScreen::_layoutBody() {
    if (!_body) return;
    const QSize size = _body->size();
    const bool twoPane = isTwoPaneSize(size);
    // _twoPane starts as true, so a first layout with two panes needs no extra redraw: the
    // constructor has already filled the panel. A first phone layout does count as a change.
    const bool layoutChanged = twoPane != _twoPane;
    _twoPane = twoPane;
    const QWidget *window = this->window();
    const bool compact = window && window->height() < 460;
    _catalogue->setCompact(compact);
    if (twoPane) {
        _phoneBar->hide();
        _panel->show();
        // The panel keeps its fixed width and the catalogue takes the rest. A body 1024 wide gives
        // the catalogue 684 and puts the panel at x 684; at the narrowest two-pane width, 720, the
        // catalogue has 380.
        _catalogue->setGeometry(0, 0, size.width() - kCheckPanelWidth, size.height());
        _panel->setGeometry(size.width() - kCheckPanelWidth, 0, kCheckPanelWidth, size.height());
    } else {
        _panel->hide();
        _phoneBar->show();
        // The bar states its own height and the catalogue ends where the bar begins, so neither
        // covers the other.
        const int barHeight = _phoneBar->sizeHint().height();
        _catalogue->setGeometry(0, 0, size.width(), size.height() - barHeight);
        _phoneBar->setGeometry(0, size.height() - barHeight, size.width(), barHeight);
    }
    // _redraw skips the side panel while the phone layout is on, so a panel that comes back may
    // hold an old view. This refreshes it.
    if (layoutChanged) _redraw();
}

// Gathers one snapshot of the state for a check panel. The side panel and the phone sheet both use
// it, so they agree on lines, totals and busy flags; inSheet changes only the sheet flag and the
// close button.
CheckPanelView WaiterTableOrderScreen::_panelView(bool inSheet) const {
    const QWidget *window = this->window();
    const bool compact = window && window->height() < 460;
    const RestaurantTable table = _table();
    CheckPanelView view;
    view.tableName = table.numberOrName();
    view.articleCount = _totalArticleCount();
    view.guestCount = _effectiveGuestCount();
    view.items = _items.lines();
    view.billiard = _activeBilliard();
    view.currencySymbol = _client ? _client->currencySymbol() : QString();
    view.grandTotal = _grandTotalTtc();
    view.hasHeldItems = _hasHeldItems();
    view.unsentImmediateCount = _unsentImmediateCount();
    view.hasUnsyncedChanges = _hasUnsyncedChanges;
    view.isSendingToKitchen = _isSendingToKitchen;
    view.isTableActionBusy = _isTableActionBusy;
    view.canCollectPayment = _canCollectPayment();
    view.compact = compact;
    // Dense is a wide form of compact: a window of 640 x 400 is both, one of 480 x 400 is compact
    // only.
    view.dense = compact && window && window->width() >= 540;
    view.inSheet = inSheet;
    view.showCloseButton = inSheet;
    // The void, comp, payment and table actions sheets are not on this
    // terminal yet: their buttons show, disabled.
    view.correctionsAvailable = false;
    view.paymentAvailable = false;
    view.tableActionsAvailable = false;
    return view;
}

void WaiterTableOrderScreen::_pushCatalogue() {
    if (!_client || !_catalogue) return;
    const QList<Product> products = _client->products();
    const QStringList categories = _client->categories();
    const QList<ModifierGroup> groups = _client->modifierGroups();
    const QList<ComboMenu> combos = _client->comboMenus();
    const QString currency = _client->currencySymbol();
    // Most notifications are about tables and tickets: the client's lists are
    // then the very ones pushed last (shared, not copied), and only the shown
    // cards are asked again (a price may follow a promotion's clock).
    const PushedCatalogue &last = _pushedCatalogue;
    // These tests compare storage, not content. Equal lists held in different storage merely cause
    // a full push, which costs time but shows the same menu.
    if (products.isSharedWith(last.products) && categories.isSharedWith(last.categories) &&
        groups.isSharedWith(last.groups) && combos.isSharedWith(last.combos) && currency == last.currency) {
        // The pane keeps its lists, but prices are computed on demand and may differ now, so the
        // shown cards must still ask again.
        _catalogue->grid()->refreshViews();
        return;
    }
    // Keeping these copies is what makes the storage test reliable: while they share the client's
    // data, a change on the client's side must detach into new storage, so an edited list cannot
    // look like the old one.
    _pushedCatalogue = PushedCatalogue{products, categories, groups, combos, currency};
    // The pane keeps the two functions below and may call them later, so they hold a pointer that
    // becomes null with the client. The price then falls back to the product's own, and a media
    // path to none.
    QPointer<ZelvoSatelliteClient> client = _client;
    WaiterCataloguePane::Catalogue catalogue{
        .products = products,
        .categories = categories,
        .modifierGroups = groups,
        .combos = combos,
        .currencySymbol = currency,
        .effectivePrice = [client](const Product &product) {
            return client ? client->effectivePriceForProduct(product) : product.priceTtc();
        },
        .resolveMediaPath = [client](const QString &path) -> std::optional<QString> {
            return client ? client->resolveMediaPath(path) : std::nullopt;
        },
    };
    _catalogue->setCatalogue(std::move(catalogue));
}

void WaiterTableOrderScreen::_scheduleRedraw() {
    if (!isDisposed()) _redrawTurn.schedule();
}

void WaiterTableOrderScreen::_redrawWithCatalogue() {
    // The catalogue goes first, so that the quantities _redraw sets on it land on the current
    // products.
    _pushCatalogue();
    _redraw();
}

// Brings the widgets in line with the state and changes none of that state, so it can be called
// after any change. It does nothing before the panel exists or once the screen is disposed.
void WaiterTableOrderScreen::_redraw() {
    if (isDisposed() || !_panel) return;
    const RestaurantTable table = _table();
    const std::optional<BilliardSession> billiard = _activeBilliard();
    _titleBar->setView(WaiterOrderTitleBar::View{
        .tableName = table.numberOrName(),
        .status = table.status(),
        .guestCount = _effectiveGuestCount(),
        .billiard = billiard,
        .backEnabled = !_isExitSyncing,
        // The table actions sheet is not on this terminal yet.
        .actionsEnabled = false,
    });
    if (_syncError) {
        _banner->setText(*_syncError);
        // While the leave step is writing, the retry is disabled along with the back button above,
        // as both start that same step.
        _banner->setRetryEnabled(!_isExitSyncing);
        _banner->show();
    } else {
        _banner->hide();
    }
    const QWidget *window = this->window();
    const bool compact = window && window->height() < 460;
    // The side panel is refreshed only while it is shown; _layoutBody asks for a redraw when it
    // returns.
    if (_twoPane) _panel->setView(_panelView(false));
    // The phone bar counts all unsent units, held ones included, whereas the check panel's view
    // carries the count of those due now.
    _phoneBar->setView(_totalArticleCount(), _unsentAllCount(), _grandTotalTtc(),
                       _client ? _client->currencySymbol() : QString(), compact);
    // The pointer clears itself when the sheet is destroyed. While the sheet lives, edits and
    // notifications show in it as they do in the side panel.
    if (_phoneSheet) _phoneSheet->setView(_panelView(true));
    _catalogue->setCartQuantities(WaiterCatalogueRules::quantitiesInCart(_items.lines()));
}

void WaiterTableOrderScreen::_restyle() {
    _redraw();
    // The canvas is painted by this widget from the theme, so the children's new views are not
    // enough and it must repaint too.
    update();
}

void WaiterTableOrderScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), WaiterPalette::canvas(this));
}

void WaiterTableOrderScreen::keyPressEvent(QKeyEvent *event) {
    // The back key closes the page at once only while the note holds no edit;
    // otherwise it runs the leave step, which writes first.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (_hasUnsyncedChanges)
            _handleExitScreen();
        else
            dismiss();
        // Accepted in both cases, so that the key does not travel on to a parent widget and act a
        // second time.
        event->accept();
        return;
    }
    ZelvoOverlay::keyPressEvent(event);
}

QCoro::Task<> WaiterTableOrderScreen::_openPhoneCheckSheet() {
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    // One sheet at a time: _phoneSheet is set as long as a sheet lives, so a second tap on the bar
    // does nothing.
    if (!host || _phoneSheet) co_return;
    ZelvoSoundCue::click();
    const LifetimeGuard self(this);
    const QWidget *window = this->window();
    const bool low = window && window->height() < 460;
    auto *sheet = new WaiterPhoneCheckSheet(low ? 0.96 : 0.88);
    _phoneSheet = sheet;
    WaiterCheckPanel *panel = sheet->panel();
    // The sheet's panel is wired to the same handlers as the side panel, so both edit the one note
    // and their indexes refer to the same lines.
    connect(panel, &WaiterCheckPanel::incrementItem, this, &WaiterTableOrderScreen::_incrementItem);
    connect(panel, &WaiterCheckPanel::decrementItem, this, &WaiterTableOrderScreen::_decrementItem);
    connect(panel, &WaiterCheckPanel::editItem, this, [this](int index) { _editCartItem(index); });
    connect(panel, &WaiterCheckPanel::voidItem, this, &WaiterTableOrderScreen::_openVoidSentItemSheet);
    connect(panel, &WaiterCheckPanel::compItem, this, &WaiterTableOrderScreen::_openCompItemSheet);
    connect(panel, &WaiterCheckPanel::sendToKitchen, this, [this](bool claimHeld) { _sendToKitchen(claimHeld); });
    connect(panel, &WaiterCheckPanel::payTable, this, [this, sheet] {
        // The sheet is dismissed first, so that the payment does not start underneath it.
        sheet->dismiss();
        _openWaiterPayFlow();
    });
    connect(panel, &WaiterCheckPanel::tableActions, this, &WaiterTableOrderScreen::_openTableActionsSheet);
    connect(panel, &WaiterCheckPanel::closeSheet, sheet, &ZelvoOverlay::dismiss);
    // The sheet gets its first view before it is shown; later ones come from _redraw through
    // _phoneSheet.
    sheet->setView(_panelView(true));
    co_await host->showSheet<bool>(sheet);
    if (_gone(self)) co_return;
}
