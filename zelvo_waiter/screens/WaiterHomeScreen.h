#pragma once

#include "ZelvoCoalescedCall.h"
#include "models/floor/TableAccessDecision.h"
#include "rules/WaiterHomeRules.h"
#include "utils/Lifetime.h"
#include "widgets/home/WaiterTableCardView.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class WaiterChip;
class WaiterHomeHeader;
class WaiterNavBar;
class WaiterPullToRefresh;
class WaiterReadyBanner;
class WaiterSessionController;
class WaiterTableGrid;
class ZelvoOverlay;
class ZelvoSatelliteClient;

// What the table order screen is opened with.
struct TableOrderRequest {
    QString tableId;
    QString tableName;
    QString waiterName;
    std::optional<qint64> waiterId;
    std::optional<QString> supervisorPin;
    std::optional<int> initialGuestCount;
};

// The screen a logged-in waiter works from (key `waiter_home_screen`): the
// header, the ready banner, the three tabs ("Salles" with the floor pills,
// the status filters, the "86" chip and the table grid; "Mes Tables" and
// "Passe Prêt") and the bottom navigation with its badges.
//
// It reads the master's data from the client's getters and the session.
// Notifications of both are coalesced into one refresh per turn of the event
// loop, which hands each table card its view (only changed cards repaint).
// When the client says that only some tables' records changed, the refresh
// redoes only those cards and the counters they count in, from what the last
// whole refresh kept of each table; anything else (or a change that moves a
// table in or out of the grid) is a whole refresh. A 1 s tick moves only the
// running leisure clocks, and the minutes once a minute.
//
// Tapping a table: the access decision now, a manager PIN for a locked table,
// the covers for a free one, the open request, then the table's page. The
// opening flag is set before the first wait, so a second tap meanwhile starts
// nothing.
class WaiterHomeScreen : public QWidget, public Disposable {
    Q_OBJECT
public:
    // The page pushed for a table; it ends with a feedback text or none.
    using OrderPageFactory = std::function<ZelvoOverlay *(const TableOrderRequest &request)>;

    struct Options {
        // None: the placeholder page.
        OrderPageFactory orderPage;
        // Off: the ready bands do not pulse.
        bool animations = true;
    };

    WaiterHomeScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                     QWidget *parent = nullptr);
    WaiterHomeScreen(ZelvoSatelliteClient *client, WaiterSessionController *session, Options options,
                     QWidget *parent = nullptr);
    ~WaiterHomeScreen() override;

    int tabIndex() const { return _tabIndex; }
    const QString &selectedFloorId() const { return _selectedFloorId; }
    WaiterStatusFilter statusFilter() const { return _statusFilter; }
    bool isOpeningTable() const { return _isOpeningTable; }
    bool isRefreshing() const { return _isRefreshing; }
    bool isCompact() const { return _compact; }
    WaiterTableGrid *grid() const { return _grid; }
    // The waiter's name, or "Serveur".
    QString _waiterName() const;

    void setTabIndex(int index);
    void setSelectedFloorId(const QString &floorId);
    void setStatusFilter(WaiterStatusFilter filter);

    // Flows (each checks after every wait that the screen is still shown).
    QCoro::Task<> _handleTapTable(QString tableId);
    QCoro::Task<std::optional<QString>> _promptManagerOverridePin(RestaurantTable table,
                                                                  TableAccessDecision decision);
    QCoro::Task<> _pushOrderScreen(QString tableId, std::optional<int> initialGuestCount = std::nullopt,
                                   std::optional<QString> supervisorPin = std::nullopt);
    QCoro::Task<> _showOutOfStock86SummarySheet();
    QCoro::Task<> _refreshFromMaster();
    void _showFeedback(const QString &message, bool isError = false);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    static bool _gone(const LifetimeGuard<WaiterHomeScreen> &self);

    void _buildSallesTab();
    void _scheduleRefresh();
    // The queued refresh: everything, or the tables the notifications named.
    void _runPendingRefresh();
    void _onClientChanged();
    void _refresh();
    // The cards and counters of these tables only; a whole refresh when that
    // cannot give the same screen.
    void _refreshTables(const QSet<QString> &tableIds);
    WaiterTableCardInput _cardInput(const WaiterHomeRules::EvaluatedTable &t, bool isReady,
                                    const QHash<QString, BilliardSession> &sessions,
                                    const QHash<QString, QList<CartItem>> &lines,
                                    const QString &symbol) const;
    // Ready tickets the waiter may see (the bottom tab's badge), counted
    // afresh, with who may see each kept by its table for _recountReadyOf.
    int _readyTicketCount();
    // The same after only these tables changed: their tickets looked at again.
    int _recountReadyOf(const QList<QString> &tableIds);
    void _onClockTick();
    void _startClockTicker();
    void _applyCompact();
    void _updateFloorPills(const QList<Floor> &activeFloors);
    void _updateFilterChips(const QHash<WaiterStatusFilter, int> &counts, int count86);
    void _restyle();

    QPointer<ZelvoSatelliteClient> _client;
    QPointer<WaiterSessionController> _session;
    Options _options;

    int _tabIndex = 0;
    QString _selectedFloorId;
    WaiterStatusFilter _statusFilter = WaiterStatusFilter::all;
    bool _isOpeningTable = false;
    bool _isRefreshing = false;
    QTimer *_clockTimer = nullptr;

    // One refresh per turn of the event loop, never inside the notification.
    ZelvoCoalescedCall _refreshTurn{this, [this] { _runPendingRefresh(); }};
    // What the queued refresh must redo: everything, or these tables.
    bool _pendingWhole = false;
    QSet<QString> _pendingTables;

    // What the last whole refresh showed of each table id (its first row).
    struct ShownTable {
        WaiterHomeRules::EvaluatedTable entry;
        bool visible = false;
        bool inGrid = false;
        bool ready = false;
    };
    bool _shownValid = false;
    QHash<QString, ShownTable> _shown;
    // Ids held by more than one table: their changes take a whole refresh.
    QSet<QString> _duplicateIds;
    QHash<WaiterStatusFilter, int> _statusCounts;
    int _count86 = 0;
    int _myTablesCount = 0;
    // The ready tickets (positions in the client's list) by the trimmed id of
    // their table, and whether the waiter may see each.
    QHash<QString, QList<std::pair<qsizetype, bool>>> _readyTickets;
    int _readyCount = 0;
    bool _compact = false;
    qint64 _refreshedMinute = -1;
    QList<Floor> _shownFloors;
    QString _shownFloorSelection;

    WaiterHomeHeader *_header = nullptr;
    WaiterReadyBanner *_banner = nullptr;
    QStackedWidget *_tabs = nullptr;
    WaiterNavBar *_nav = nullptr;
    QWidget *_sallesTab = nullptr;
    QVBoxLayout *_sallesLayout = nullptr;
    QWidget *_filtersArea = nullptr;
    QScrollArea *_pillsScroll = nullptr;
    QWidget *_pillsRow = nullptr;
    QList<WaiterChip *> _pills;
    QHash<WaiterStatusFilter, WaiterChip *> _filterChips;
    WaiterChip *_chip86 = nullptr;
    QScrollArea *_gridScroll = nullptr;
    QVBoxLayout *_gridContentLayout = nullptr;
    WaiterTableGrid *_grid = nullptr;
    QLabel *_emptyText = nullptr;
    WaiterPullToRefresh *_pull = nullptr;
};
