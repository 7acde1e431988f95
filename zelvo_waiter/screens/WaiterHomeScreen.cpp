/*
 * Shows the tables a waiter may see as cards under floor and status filters, and keeps cards,
 * counts and the ready banner in step with the client and the session. Change signals only record
 * what changed, in _pendingWhole and _pendingTables, and schedule a refresh; _runPendingRefresh
 * then picks the whole _refresh or the cheaper _refreshTables. The whole pass rebuilds the cached
 * state (_shown, _statusCounts, _readyTickets and the other counts) that the partial pass adjusts
 * by differences. The partial pass therefore needs a whole one before it, and falls back to it
 * whenever cards could enter, leave or move.
 */
#include "WaiterHomeScreen.h"

#include "ZelvoColorUtils.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "ZelvoTypography.h"
#include "screens/HomeLog.h"
#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"
#include "utils/ZelvoClock.h"
#include "widgets/home/WaiterChip.h"
#include "widgets/home/WaiterHomeHeader.h"
#include "widgets/home/WaiterNavBar.h"
#include "widgets/home/WaiterPullToRefresh.h"
#include "widgets/home/WaiterReadyBanner.h"
#include "widgets/home/WaiterTableGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QColor kReadyTone(0xFF047857);
const QColor kRed(0xFFDC2626);

// Makes a strip of chips that scrolls sideways without scroll bars, and hands the inner widget
// back through `content`. The layout ends with a stretch that keeps the chips to the left, so
// callers insert chips by index before it; an appended chip would land at the far right.
QScrollArea *chipRow(QWidget *parent, QWidget **content, int height) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(height);
    // Neither the viewport nor the row fills its background, so the canvas drawn by paintEvent
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *row = new QWidget(scroll);
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    scroll->setWidget(row);
    *content = row;
    return scroll;
}

QWidget *emptyTabPage(QWidget *parent, const QString &key) {
    auto *page = new QWidget(parent);
    page->setObjectName(key);
    return page;
}

} // namespace

WaiterHomeScreen::WaiterHomeScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                                   QWidget *parent)
    : WaiterHomeScreen(client, session, Options{}, parent) {}

WaiterHomeScreen::WaiterHomeScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                                   Options options, QWidget *parent)
    : QWidget(parent)
    , _client(client)
    , _session(session)
    , _options(std::move(options))
    , _selectedFloorId(WaiterHomeRules::allFloorsId()) {
    setObjectName(QStringLiteral("waiter_home_screen"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new WaiterHomeHeader(session, this);
    connect(_header, &WaiterHomeHeader::switchWaiterClicked, this, [this] {
        ZelvoSoundCue::tapWithHaptic();
        if (_session) _session->lockWaiter();
    });
    column->addWidget(_header);

    _banner = new WaiterReadyBanner(this);
    _banner->hide();
    connect(_banner, &WaiterReadyBanner::viewRequested, this, [this] {
        // This clears only the session's alert; the banner itself is shown or hidden by _refresh,
        // which reads that alert.
        if (_session) _session->dismissReadyAlert();
        setTabIndex(2);
    });
    connect(_banner, &WaiterReadyBanner::closeRequested, this, [this] {
        if (_session) _session->dismissReadyAlert();
    });
    auto *bannerBox = new QVBoxLayout;
    bannerBox->setContentsMargins(12, 8, 12, 0);
    bannerBox->addWidget(_banner);
    column->addLayout(bannerBox);

    _tabs = new QStackedWidget(this);
    _buildSallesTab();
    _tabs->addWidget(_sallesTab);
    // The order of the pages is the tab index used by setTabIndex and the navigation bar: 0 is the
    // table grid, 1 this page, 2 the ready pass that the banner opens.
    _tabs->addWidget(emptyTabPage(_tabs, QStringLiteral("my_tables_tab")));
    _tabs->addWidget(emptyTabPage(_tabs, QStringLiteral("ready_pass_tab")));
    column->addWidget(_tabs, 1);

    _nav = new WaiterNavBar(this);
    connect(_nav, &WaiterNavBar::tabClicked, this, [this](int index) {
        ZelvoSoundCue::click();
        setTabIndex(index);
    });
    column->addWidget(_nav);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Works wherever the focus is in the window, not only inside this widget.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { _refreshFromMaster(); });

    if (_client) connect(_client, &ZelvoSatelliteClient::changed, this, &WaiterHomeScreen::_onClientChanged);
    if (_session)
        connect(_session, &WaiterSessionController::changed, this, [this] {
            // A session change can alter access to any table, so it is not narrowed to a list of
            // ids.
            _pendingWhole = true;
            _scheduleRefresh();
        });

    _startClockTicker();
    // Has to come last, since the refresh it leads to uses the header, banner, grid and navigation
    // bar made above.
    _restyle(); // also the first refresh
}

WaiterHomeScreen::~WaiterHomeScreen() {
    // Marked before anything else, because the refresh and tick handlers test this flag and
    // return.
    markDisposed();
    if (_clockTimer) _clockTimer->stop();
}

bool WaiterHomeScreen::_gone(const LifetimeGuard<WaiterHomeScreen> &self) {
    // The order matters: `self->` may be used only once gone() has said that the screen still
    // exists. A hidden screen counts as gone too.
    return self.gone() || self->isHidden();
}

QString WaiterHomeScreen::_waiterName() const {
    const std::optional<QString> name = _session ? _session->waiterName() : std::nullopt;
    // A missing or blank name gives the fallback. The result goes to the header and also to the
    // count of the waiter's own tables, so changing the fallback touches both. A real name is
    // returned untrimmed.
    return name && !name->trimmed().isEmpty() ? *name : QStringLiteral("Serveur");
}

void WaiterHomeScreen::_buildSallesTab() {
    _sallesTab = new QWidget(_tabs);
    _sallesTab->setObjectName(QStringLiteral("salles_tab"));
    _sallesLayout = new QVBoxLayout(_sallesTab);
    _sallesLayout->setContentsMargins(0, 10, 0, 0);
    _sallesLayout->setSpacing(0);

    // The pills and filters share one widget so that _applyCompact can move them together into the
    // scrolled content and back.
    _filtersArea = new QWidget(_sallesTab);
    auto *filters = new QVBoxLayout(_filtersArea);
    filters->setContentsMargins(0, 0, 0, 4);
    filters->setSpacing(2);
    _pillsScroll = chipRow(_filtersArea, &_pillsRow, 46);
    filters->addWidget(_pillsScroll);
    QWidget *filterRow = nullptr;
    QScrollArea *filterScroll = chipRow(_filtersArea, &filterRow, 50);
    auto *filterLayout = static_cast<QHBoxLayout *>(filterRow->layout());
    // Counts the insert position, so each chip lands after the previous one and before the closing
    // stretch.
    int at = 0;
    for (WaiterStatusFilter filter : WaiterStatusFilters::all) {
        auto *chip = new WaiterChip(filterRow);
        chip->setObjectName(QStringLiteral("status_filter_") + WaiterStatusFilters::name(filter));
        chip->setLabel(WaiterStatusFilters::label(filter));
        chip->setCount(0);
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            ZelvoSoundCue::click();
            setStatusFilter(filter);
        });
        filterLayout->insertWidget(at++, chip);
        _filterChips.insert(filter, chip);
    }
    _chip86 = new WaiterChip(filterRow);
    _chip86->setObjectName(QStringLiteral("waiter_home_86_alert_chip"));
    _chip86->setGlyph(WaiterGlyph::block);
    QColor fill = kRed;
    fill.setAlphaF(0.14);
    QColor border = kRed;
    border.setAlphaF(0.45);
    _chip86->setLook({.fill = fill, .border = border, .label = kRed, .count = kRed, .boldLabel = true});
    // Hidden until a refresh finds at least one product that is 86.
    _chip86->hide();
    connect(_chip86, &QAbstractButton::clicked, this, [this] {
        ZelvoSoundCue::click();
        _showOutOfStock86SummarySheet();
    });
    filterLayout->insertWidget(at++, _chip86);
    filters->addWidget(filterScroll);
    _sallesLayout->addWidget(_filtersArea);

    _gridScroll = new QScrollArea(_sallesTab);
    _gridScroll->setObjectName(QStringLiteral("waiter_home_grid_scroll"));
    _gridScroll->setFrameShape(QFrame::NoFrame);
    _gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _gridScroll->setWidgetResizable(true);
    _gridScroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(_gridScroll);
    content->setAutoFillBackground(false);
    _gridContentLayout = new QVBoxLayout(content);
    _gridContentLayout->setContentsMargins(0, 0, 0, 0);
    _gridContentLayout->setSpacing(0);
    _grid = new WaiterTableGrid(content);
    _grid->setAnimationsEnabled(_options.animations);
    _gridContentLayout->addWidget(_grid);
    _emptyText = new QLabel(QStringLiteral("Aucune table dans cette sélection."), content);
    _emptyText->setObjectName(QStringLiteral("waiter_home_empty_text"));
    _emptyText->setTextFormat(Qt::PlainText);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setMinimumHeight(120);
    ZelvoTypography::style(15, QFont::Medium).applyTo(_emptyText);
    _emptyText->hide();
    // _refresh shows either the grid or this text. The stretch of 1 gives the text the free
    // height, so that it is centred in the area when the grid is hidden.
    _gridContentLayout->addWidget(_emptyText, 1);
    _gridContentLayout->addStretch(0);
    _gridScroll->setWidget(content);
    _sallesLayout->addWidget(_gridScroll, 1);

    connect(_grid, &WaiterTableGrid::tableTapped, this, [this](const QString &id) { _handleTapTable(id); });
    connect(_grid, &WaiterTableGrid::tableLongPressed, this, [](const QString &id) {
        // The quick actions sheet comes with its own work.
        qCDebug(lcWaiterHome) << "long press on a table card" << id;
    });

    // The indicator is in no layout, so it takes no room from the grid.
    auto *indicator = new WaiterRefreshIndicator(_sallesTab);
    _pull = new WaiterPullToRefresh(_gridScroll, indicator, this);
    // Only one of the two is visible at a time, so both are handed over.
    _pull->watch(_grid);
    _pull->watch(_emptyText);
    connect(_pull, &WaiterPullToRefresh::triggered, this, [this] { _refreshFromMaster(); });
}

void WaiterHomeScreen::setTabIndex(int index) {
    // An index outside 0 to 2 or the current one changes nothing. Otherwise the page and the bar
    // move together.
    if (index < 0 || index > 2 || index == _tabIndex) return;
    _tabIndex = index;
    _tabs->setCurrentIndex(index);
    _nav->setCurrentIndex(index);
}

void WaiterHomeScreen::setSelectedFloorId(const QString &floorId) {
    if (floorId == _selectedFloorId) return;
    _selectedFloorId = floorId;
    // The floor decides both the cards and the numbers on the status chips, so everything is
    // computed again.
    _refresh();
}

void WaiterHomeScreen::setStatusFilter(WaiterStatusFilter filter) {
    if (filter == _statusFilter) return;
    _statusFilter = filter;
    // The chips' numbers do not depend on the chosen filter, but the set of cards does, and only a
    // whole refresh can add or remove cards.
    _refresh();
}

void WaiterHomeScreen::_onClientChanged() {
    if (isDisposed() || !_client) return;
    // Read now: the client's scope is only valid during its notification.
    if (const std::optional<QStringList> &only = _client->changedTablesOnly()) {
        // Ids gather over several notifications until the refresh runs; the set keeps each once.
        for (const QString &id : *only) _pendingTables.insert(id);
    } else {
        // Without a list of tables anything may have changed. This flag outranks ids already
        // gathered, which the whole refresh covers as well.
        _pendingWhole = true;
    }
    _scheduleRefresh();
}

void WaiterHomeScreen::_scheduleRefresh() {
    if (!isDisposed()) _refreshTurn.schedule();
}

void WaiterHomeScreen::_runPendingRefresh() {
    // Both are emptied before any refresh runs, so a change reported during the refresh is kept
    // for the next run instead of being wiped at the end.
    const bool whole = std::exchange(_pendingWhole, false);
    const QSet<QString> tableIds = std::exchange(_pendingTables, {});
    // Until a first whole refresh has filled the cache there is nothing for the partial one to
    // adjust.
    if (whole || !_shownValid) {
        _refresh();
    } else if (!tableIds.isEmpty()) {
        _refreshTables(tableIds);
    }
}

// Gathers all that one card shows. Both refreshes build cards through here, so a card comes out
// the same whichever path updated it. The maps are passed in so that they are fetched once per
// refresh, not once per card.
WaiterTableCardInput WaiterHomeScreen::_cardInput(const WaiterHomeRules::EvaluatedTable &t, bool isReady,
                                                  const QHash<QString, BilliardSession> &sessions,
                                                  const QHash<QString, QList<CartItem>> &lines,
                                                  const QString &symbol) const {
    WaiterTableCardInput in;
    in.table = t.table;
    in.currencySymbol = symbol;
    in.isReady = isReady;
    if (const auto it = sessions.constFind(t.table.id()); it != sessions.cend()) in.billiardSession = *it;
    const auto lineIt = lines.constFind(t.table.id());
    // A table without an entry keeps the input's default count and total.
    if (lineIt != lines.cend()) {
        in.unsentCount = WaiterHomeRules::unsentCount(*lineIt);
        in.localItemsTotal = WaiterHomeRules::localItemsTotal(*lineIt);
    }
    in.isMine = t.access.ownedByMe() || t.access.assignedToMe();
    in.access = t.access;
    // A long press needs the right to open the table and something to act on: a free table offers
    // it only if it is a leisure table.
    in.hasLongPress =
        t.access.canOpen() && (t.table.status() != TableStatus::free || t.table.isLeisureTable());
    return in;
}

// Rebuilds the ready tickets by table, each as its index in kitchenOrders() and whether this
// waiter may see it, and counts the visible ones. Hidden tickets are stored too, so that
// _recountReadyOf can notice one becoming visible. Void notices are left out, and a ticket without
// a table goes under the empty id. The client and the session must not be null; both refreshes
// check that first.
int WaiterHomeScreen::_readyTicketCount() {
    _readyTickets.clear();
    _readyCount = 0;
    const QList<KitchenOrder> orders = _client->kitchenOrders();
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const KitchenOrder &order = orders.at(i);
        if (order.status() != KitchenStatus::ready || order.isVoidNotice()) continue;
        const bool visible = _session->canViewKitchenOrder(order);
        _readyTickets[order.tableId().value_or(QString()).trimmed()].append({i, visible});
        if (visible) ++_readyCount;
    }
    return _readyCount;
}

int WaiterHomeScreen::_recountReadyOf(const QList<QString> &tableIds) {
    // The tickets did not change (that would have been a whole refresh): only
    // who may see those of the changed tables can have.
    const QList<KitchenOrder> orders = _client->kitchenOrders();
    for (const QString &id : tableIds) {
        // Trimmed in the same way as when the tickets were stored, or the lookup could miss.
        const auto it = _readyTickets.find(id.trimmed());
        if (it == _readyTickets.end()) continue;
        for (auto &[at, visible] : *it) {
            // A stored index past the end shows that the ticket list has changed after all, so
            // everything is counted again.
            if (at >= orders.size()) return _readyTicketCount();
            const bool now = _session->canViewKitchenOrder(orders.at(at));
            // As numbers, a ticket that becomes visible adds 1, one that becomes hidden takes 1
            // away, and an unchanged one adds 0. `visible` is a reference into the cache, so the
            // next recount starts from the new value.
            _readyCount += int(now) - int(visible);
            visible = now;
        }
    }
    return _readyCount;
}

// Updates only the named tables. The first loop just reads and collects, so it can hand over to
// _refresh at any table without leaving counts half adjusted; the later loop applies the
// differences once every table has passed.
void WaiterHomeScreen::_refreshTables(const QSet<QString> &tableIds) {
    if (isDisposed() || !_client || !_session) return;
    const QDateTime now = ZelvoClock::now();
    // The seated minutes of every card move with the minute: a whole refresh.
    if (now.toSecsSinceEpoch() / 60 != _refreshedMinute) return _refresh();

    const QStringList readyList = _client->readyTableIds();
    const QSet<QString> readyIds(readyList.cbegin(), readyList.cend());
    struct Update {
        QString id;
        WaiterHomeRules::EvaluatedTable entry;
        bool ready = false;
    };
    QList<Update> updates;
    for (const QString &id : tableIds) {
        const std::optional<RestaurantTable> table = _client->tableById(id);
        const auto shown = _shown.constFind(id);
        // A table the client no longer has, one the cache does not know, or an id carried by two
        // tables cannot be updated through a single cached entry.
        if (!table || shown == _shown.cend() || _duplicateIds.contains(id)) return _refresh();
        const TableAccessDecision access = _session->evaluateTableAccess(*table);
        // A table that changes floor or visibility moves the floors and the
        // grid's order; one that enters or leaves the grid moves the grid.
        if (table->floorId() != shown->entry.table.floorId() ||
            access.canView() != shown->entry.access.canView())
            return _refresh();
        const bool ready = readyIds.contains(id);
        if ((shown->visible && WaiterHomeRules::passesStatus(*table, _statusFilter, readyIds)) !=
            shown->inGrid)
            return _refresh();
        updates.append({id, {*table, access}, ready});
    }

    // The sessions and lines are read only after every table has passed the checks, so a fallback
    // to the whole refresh does not fetch them twice.
    const QHash<QString, BilliardSession> sessions =
        WaiterHomeRules::runningSessionsByTable(_client->billiardSessions());
    const QHash<QString, QList<CartItem>> lines = _client->openTableItems();
    const QString symbol = _client->currencySymbol();
    const std::optional<qint64> waiterId = _session->waiterUserIdInt();
    const QString waiterName = _waiterName();
    // The ready ids as they were last counted, for the changed tables only. The old side of each
    // difference below must be judged with the old readiness, or a table that has just become
    // ready would show no change. This has to be built before the loop overwrites the cached
    // flags.
    const QSet<QString> oldReady = [&] {
        QSet<QString> ids;
        for (const Update &u : std::as_const(updates)) {
            if (_shown.value(u.id).ready) ids.insert(u.id);
        }
        return ids;
    }();
    for (const Update &u : std::as_const(updates)) {
        ShownTable &shown = _shown[u.id];
        if (shown.visible) {
            // Only tables visible on the selected floor were counted, so only they may move a
            // count. One that passed a filter before and no longer does gives 0 - 1 and lowers it
            // by one; one that passes both times gives 0.
            for (WaiterStatusFilter filter : WaiterStatusFilters::all) {
                _statusCounts[filter] +=
                    int(WaiterHomeRules::passesStatus(u.entry.table, filter, readyIds)) -
                    int(WaiterHomeRules::passesStatus(shown.entry.table, filter, oldReady));
            }
        }
        // Runs the counting rule on the table before and after, which relies on the whole count
        // being a sum over single tables. Tables on other floors count too, so this is outside the
        // visibility test.
        _myTablesCount += WaiterHomeRules::myTablesCount({u.entry.table}, waiterId, waiterName) -
                          WaiterHomeRules::myTablesCount({shown.entry.table}, waiterId, waiterName);
        // Replaced only now, because the differences above need the old entry.
        shown.entry = u.entry;
        shown.ready = u.ready;
        if (shown.inGrid) _grid->updateCard(_cardInput(u.entry, u.ready, sessions, lines, symbol), now);
    }
    // The number of 86 products is the one from the last whole refresh; the catalogue is not
    // walked here.
    _updateFilterChips(_statusCounts, _count86);
    // A table's owner decides who sees its tickets.
    QList<QString> changedIds;
    for (const Update &u : std::as_const(updates)) changedIds.append(u.id);
    _nav->setCounts(_myTablesCount, _recountReadyOf(changedIds));
}

// Recomputes everything shown and refills the cache for _refreshTables. Each step feeds the next:
// access per table, then the active floors, then the visible tables of the selected floor, then
// the chip counts, and last the cards that pass the status filter.
void WaiterHomeScreen::_refresh() {
    if (isDisposed() || !_client || !_session) return;
    const QDateTime now = ZelvoClock::now();
    // Whole minutes since the epoch. The ticker and the partial refresh compare with it, so 59
    // seconds may pass without a whole refresh, but the step into a new minute brings one.
    _refreshedMinute = now.toSecsSinceEpoch() / 60;

    const QList<RestaurantTable> tables = _client->tables();
    QList<WaiterHomeRules::EvaluatedTable> evaluated;
    evaluated.reserve(tables.size());
    for (const RestaurantTable &t : tables) evaluated.append({t, _session->evaluateTableAccess(t)});
    _shown.clear();
    _shown.reserve(evaluated.size());
    _duplicateIds.clear();
    for (const auto &t : std::as_const(evaluated)) {
        // The first table with an id keeps the entry. A repeated id is noted so that a partial
        // refresh naming it becomes a whole one, as one entry cannot stand for two cards.
        if (_shown.contains(t.table.id())) {
            _duplicateIds.insert(t.table.id());
        } else {
            _shown.insert(t.table.id(), {.entry = t});
        }
    }

    // Takes the evaluated tables along with the access mode, so access has to be worked out before
    // the floors.
    const QList<Floor> active = WaiterHomeRules::activeFloors(
        _client->floors(), evaluated, _client->tableAccessConfig().waiterTableAccessMode(),
        _session->hasElevatedTableAccess());
    _updateFloorPills(active);

    const QStringList readyList = _client->readyTableIds();
    const QSet<QString> readyIds(readyList.cbegin(), readyList.cend());
    const QList<WaiterHomeRules::EvaluatedTable> visible =
        WaiterHomeRules::visibleTables(evaluated, _selectedFloorId, active);
    QHash<WaiterStatusFilter, int> counts;
    for (WaiterStatusFilter filter : WaiterStatusFilters::all) counts.insert(filter, 0);
    // Counted before the status filter is applied, so each chip tells how many tables its own
    // filter would show on the selected floor, whichever filter is active.
    for (const auto &t : visible) {
        for (WaiterStatusFilter filter : WaiterStatusFilters::all) {
            if (WaiterHomeRules::passesStatus(t.table, filter, readyIds)) ++counts[filter];
        }
        ShownTable &shown = _shown[t.table.id()];
        shown.visible = true;
        shown.ready = readyIds.contains(t.table.id());
    }
    int count86 = 0;
    const QList<Product> products = _client->products();
    for (const Product &product : products) {
        if (product.is86()) ++count86;
    }
    _updateFilterChips(counts, count86);
    // Kept as the starting point that _refreshTables adds its differences to.
    _statusCounts = counts;
    _count86 = count86;

    const QHash<QString, BilliardSession> sessions =
        WaiterHomeRules::runningSessionsByTable(_client->billiardSessions());
    const QHash<QString, QList<CartItem>> lines = _client->openTableItems();
    const QString symbol = _client->currencySymbol();
    QList<WaiterTableCardInput> inputs;
    inputs.reserve(visible.size());
    for (const auto &t : visible) {
        if (!WaiterHomeRules::passesStatus(t.table, _statusFilter, readyIds)) continue;
        // Set together with the append, so the flag tells which tables have a card. The partial
        // refresh compares it with the filter's new answer to see whether a card must come or go.
        _shown[t.table.id()].inGrid = true;
        inputs.append(_cardInput(t, readyIds.contains(t.table.id()), sessions, lines, symbol));
    }
    _grid->setCards(inputs, now);
    const bool empty = inputs.isEmpty();
    _grid->setVisible(!empty);
    _emptyText->setVisible(empty);
    // With no card to show, the pull gesture is off, except in the compact layout, where the
    // filters are part of the scrolled content.
    _pull->setEnabled(!empty || _compact);

    const int mine = WaiterHomeRules::myTablesCount(tables, _session->waiterUserIdInt(), _waiterName());
    _myTablesCount = mine;
    // Set once the table cache and its counts are filled; from here on, changes limited to some
    // tables can take the partial path.
    _shownValid = true;
    _nav->setCounts(mine, _readyTicketCount());
    _nav->setCurrentIndex(_tabIndex);

    _header->setIdentity(_session->waiterInitials(), _waiterName(), _client->storeName());
    if (const std::optional<KitchenOrder> &alert = _session->readyAlertOrder()) {
        _banner->setOrder(*alert);
        _banner->show();
    } else {
        _banner->hide();
    }
}

// Recreates the pills only when the floors' ids, names or order differ, and recolours them only
// when the selection or the theme does. A whole refresh comes at least once a minute while the
// ticker runs, and usually finds nothing to do here.
void WaiterHomeScreen::_updateFloorPills(const QList<Floor> &activeFloors) {
    const bool sameFloors = [&] {
        if (activeFloors.size() != _shownFloors.size()) return false;
        for (int i = 0; i < activeFloors.size(); ++i) {
            if (activeFloors[i].id() != _shownFloors[i].id() ||
                activeFloors[i].name() != _shownFloors[i].name())
                return false;
        }
        return true;
    }();
    auto *layout = static_cast<QHBoxLayout *>(_pillsRow->layout());
    if (!sameFloors) {
        for (WaiterChip *pill : std::as_const(_pills)) {
            // deleteLater leaves the pill alive until the event loop gets to it, so it is hidden
            // at once. Deleting it directly would not do: this can run from inside that pill's own
            // click.
            pill->hide();
            pill->deleteLater();
        }
        _pills.clear();
        QList<std::pair<QString, QString>> entries; // id, label
        // With a single floor there is nothing to choose between, so the pill for all floors
        // appears from two floors on.
        if (activeFloors.size() >= 2)
            entries.append({WaiterHomeRules::allFloorsId(), QStringLiteral("Toutes les salles")});
        for (const Floor &floor : activeFloors) entries.append({floor.id(), floor.name()});
        int at = 0;
        for (const auto &[id, label] : entries) {
            auto *pill = new WaiterChip(_pillsRow);
            const bool all = id == WaiterHomeRules::allFloorsId();
            pill->setObjectName(QStringLiteral("floor_pill_") + (all ? QStringLiteral("all") : id));
            pill->setProperty("floorId", id);
            pill->setLabel(label);
            // Copied for the handler, which runs long after `entries` is gone.
            const QString floorId = id;
            connect(pill, &QAbstractButton::clicked, this, [this, floorId] {
                ZelvoSoundCue::click();
                setSelectedFloorId(floorId);
            });
            layout->insertWidget(at++, pill);
            _pills << pill;
        }
        _shownFloors = activeFloors;
        _shownFloorSelection.clear();
    }
    _pillsScroll->setVisible(!activeFloors.isEmpty());
    // The last letter stands for the theme, so switching between dark and light gives another key
    // for the same floor and the pills are recoloured.
    const QString selectionKey = _selectedFloorId + (ZelvoPalette::isDark(this) ? u'd' : u'l');
    if (sameFloors && selectionKey == _shownFloorSelection) return;
    _shownFloorSelection = selectionKey;
    // With one floor there is no pill for all floors, so while that is the selection the only pill
    // is drawn as selected.
    const bool single = activeFloors.size() == 1;
    for (WaiterChip *pill : std::as_const(_pills)) {
        const QString id = pill->property("floorId").toString();
        const bool selected =
            id == _selectedFloorId || (single && _selectedFloorId == WaiterHomeRules::allFloorsId());
        pill->setSelected(selected);
        if (selected) {
            pill->setLook({.fill = WaiterPalette::accent(this),
                           .border = WaiterPalette::accent(this),
                           .label = WaiterPalette::accentInk(this),
                           .count = WaiterPalette::accentInk(this),
                           .boldLabel = true});
        } else {
            pill->setLook({.fill = WaiterPalette::surface(this),
                           .border = WaiterPalette::border(this),
                           .label = WaiterPalette::inkPrimary(this),
                           .count = WaiterPalette::inkMuted(this)});
        }
    }
}

void WaiterHomeScreen::_updateFilterChips(const QHash<WaiterStatusFilter, int> &counts, int count86) {
    for (WaiterStatusFilter filter : WaiterStatusFilters::all) {
        WaiterChip *chip = _filterChips.value(filter);
        chip->setCount(counts.value(filter));
        const bool selected = filter == _statusFilter;
        chip->setSelected(selected);
        if (selected) {
            const QColor tone =
                filter == WaiterStatusFilter::ready ? kReadyTone : WaiterPalette::inkPrimary(this);
            // A light tone gets dark text and any other gets white. The ready green has a relative
            // luminance of about 0.14, well under 0.42, so its text is white; a light primary ink
            // used as the fill goes over the limit and gets the dark text.
            const QColor ink =
                ZelvoColorUtils::relativeLuminance(tone) > 0.42 ? QColor(0xFF0E1726) : QColor(Qt::white);
            QColor count = ink;
            count.setAlphaF(0.88);
            chip->setLook({.fill = tone, .border = tone, .label = ink, .count = count});
        } else {
            chip->setLook({.fill = WaiterPalette::recessed(this),
                           .border = WaiterPalette::border(this),
                           .label = WaiterPalette::inkSecondary(this),
                           .count = WaiterPalette::inkMuted(this)});
        }
    }
    _chip86->setVisible(count86 > 0);
    _chip86->setLabel(QStringLiteral("86 (%1)").arg(count86));
}

void WaiterHomeScreen::_startClockTicker() {
    if (_clockTimer) _clockTimer->stop();
    // A second call restarts the existing timer instead of adding another, so ticks do not double.
    if (!_clockTimer) {
        _clockTimer = new QTimer(this);
        _clockTimer->setInterval(1000);
        connect(_clockTimer, &QTimer::timeout, this, &WaiterHomeScreen::_onClockTick);
    }
    _clockTimer->start();
}

// Runs once a second. Within the same minute only the running clocks are updated, and only if some
// card has one, so an ordinary tick costs almost nothing.
void WaiterHomeScreen::_onClockTick() {
    if (isDisposed()) return;
    const QDateTime now = ZelvoClock::now();
    if (now.toSecsSinceEpoch() / 60 != _refreshedMinute) {
        // The seated minutes move: a whole refresh (only changed cards repaint).
        _refresh();
        return;
    }
    if (_grid->hasRunningClock()) _grid->refreshClocks(now);
}

void WaiterHomeScreen::_applyCompact() {
    // A height of 479 is compact and 480 is not. The header's narrow form depends on the width
    // alone and is set on each resize, while the rest is rebuilt only when the height crosses the
    // limit.
    const bool compact = height() < 480;
    _header->setNarrow(width() < 420);
    if (compact == _compact) return;
    _compact = compact;
    _header->setCompact(compact);
    _nav->setCompact(compact);
    _grid->setCompactLayout(compact);
    // Compact: the pills and filters scroll with the grid; else they stay put.
    if (compact) {
        _sallesLayout->removeWidget(_filtersArea);
        _filtersArea->setParent(_gridContentLayout->parentWidget());
        // Position 0 puts the filters above the grid and the empty text, so they scroll away with
        // the cards.
        _gridContentLayout->insertWidget(0, _filtersArea);
        _sallesLayout->setContentsMargins(0, 0, 0, 0);
        _gridContentLayout->setContentsMargins(0, 8, 0, 0);
    } else {
        _gridContentLayout->removeWidget(_filtersArea);
        _filtersArea->setParent(_sallesTab);
        _sallesLayout->insertWidget(0, _filtersArea);
        _sallesLayout->setContentsMargins(0, 10, 0, 0);
        _gridContentLayout->setContentsMargins(0, 0, 0, 0);
    }
    // setParent hides the widget it moves, so it has to be shown again in either direction.
    _filtersArea->show();
    _pull->setEnabled(_grid->isVisible() || compact);
}

void WaiterHomeScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _applyCompact();
}

bool WaiterHomeScreen::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return QWidget::event(event);
}

void WaiterHomeScreen::_restyle() {
    QPalette p = _emptyText->palette();
    p.setColor(QPalette::WindowText, WaiterPalette::inkMuted(this));
    _emptyText->setPalette(p);
    // Emptied so that the pills are coloured anew even when the selected floor and the dark or
    // light letter are as before.
    _shownFloorSelection.clear();
    // The chips get their colours during the refresh, so a restyle goes through it. Without a
    // client or a session only the empty text and the canvas change.
    if (_client && _session && !isDisposed()) _refresh();
    update();
}

void WaiterHomeScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The colour is looked up on each paint, so the update() in _restyle is enough for the canvas
    // to follow the theme.
    p.fillRect(rect(), WaiterPalette::canvas(this));
}
