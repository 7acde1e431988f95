#pragma once

#include "ZelvoCoalescedCall.h"
#include "ZelvoOverlay.h"
#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/Product.h"
#include "models/floor/BilliardSession.h"
#include "models/floor/RestaurantTable.h"
#include "models/orders/CartItem.h"
#include "models/orders/CourseType.h"
#include "rules/WaiterNote.h"
#include "screens/WaiterHomeScreen.h"
#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QLabel;
class WaiterCataloguePane;
class WaiterCheckPanel;
class WaiterOrderTitleBar;
class WaiterPhoneCheckSheet;
class WaiterPhoneOrderBar;
class WaiterSessionController;
class WaiterSyncErrorBanner;
class ZelvoSatelliteClient;
struct CheckPanelView;

// The page of one open table: the menu catalogue beside (or above) the
// table's check, which the screen calls the note, the kitchen sends and the
// entries to the table actions and the payment.
//
// The note is the screen's own copy of the table's lines. Local edits send
// nothing; one sync step writes the whole note before a kitchen send and when
// leaving with edits. While the note holds no edit it mirrors the client on
// every notification; while it does, the master's lines are taken in by one
// three-way merge (WaiterNoteMerge) against the note as last written or
// loaded, so that nothing is counted twice or lost. Every line keeps one local
// identity for its whole life on the screen (WaiterNote).
//
// The page ends with none when the waiter leaves, or with a feedback text.
class WaiterTableOrderScreen : public ZelvoOverlay, public Disposable {
    Q_OBJECT
public:
    WaiterTableOrderScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                           const TableOrderRequest &request, QWidget *parent = nullptr);
    ~WaiterTableOrderScreen() override;

    // ---- Read by the panels, the flows and the tests ----
    const QList<CartItem> &items() const { return _items.lines(); }
    std::optional<qint64> baseVersion() const { return _baseVersion; }
    bool hasUnsyncedChanges() const { return _hasUnsyncedChanges; }
    bool isSendingToKitchen() const { return _isSendingToKitchen; }
    bool isTableActionBusy() const { return _isTableActionBusy; }
    bool isExitSyncing() const { return _isExitSyncing; }
    const std::optional<QString> &syncError() const { return _syncError; }
    int checkRevision() const { return _checkRevision; }
    bool isTwoPane() const { return _twoPane; }
    WaiterCataloguePane *cataloguePane() const { return _catalogue; }
    WaiterCheckPanel *checkPanel() const { return _panel; }
    QString _searchQuery() const;
    QString _selectedCategory() const;

    RestaurantTable _table() const;
    int _effectiveGuestCount() const;
    std::optional<BilliardSession> _activeBilliard() const;
    bool _canCollectPayment() const;
    double _itemsTotalTtc() const;
    double _grandTotalTtc() const;
    int _totalArticleCount() const;
    bool _hasHeldItems() const;
    int _unsentImmediateCount() const;
    int _unsentAllCount() const;

    // ---- Note and sync ----
    void _loadItemsFromClient();
    void _onClientChanged();
    void _bumpCheckRevision();
    // The master's lines taken in while edits wait, against `base` (the note
    // as last written or loaded); the master's lines become the next base.
    void _mergeRemoteItemsIntoLocal(const WaiterNote &base, const QList<CartItem> &remoteItems);
    // Writes the whole note; true when the master took it. One at a time: a
    // second call waits for the running one, then writes what is left.
    QCoro::Task<bool> _syncItemsToMaster();
    QCoro::Task<> _handleExitScreen();
    void _forceExit();
    void _showMessage(const QString &text, bool isError = false);
    void _incrementItem(int index);
    void _decrementItem(int index);

    // ---- Catalogue ----
    QCoro::Task<> _onTapProduct(Product product, bool forceOptions = false);
    void _mergeOrAddItem(const CartItem &line);
    QCoro::Task<> _editCartItem(int index);

    // ---- Set menus ----
    QCoro::Task<> _openComboPickerSheet(ComboMenu combo);
    // The products a slot offers, in the client's product order.
    QList<Product> _productsForComboSlot(const ComboSlot &slot) const;
    static qint64 _deterministicComboProductId(const QString &comboId);

    // ---- Kitchen sends ----
    QCoro::Task<> _sendToKitchen(bool claimHeld);
    QCoro::Task<> _openFireCourseSheet();
    QCoro::Task<> _sendCourseToKitchen(CourseType course);

    // ---- Layout ----
    QCoro::Task<> _openPhoneCheckSheet();
    // The body laid out for a size: two panes from 720 x 500, else the phone layout.
    static bool isTwoPaneSize(QSize body);

    void prepareForForcedClose() override;
    // Ends the page with a feedback text for the home screen (after a
    // payment, a transfer, a merge or a freed table).
    void closeWithFeedback(const QString &text) { finish<QString>(text); }

signals:
    // A sync step ended (tasks waiting their turn resume on it).
    void syncStepEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static bool _gone(const LifetimeGuard<WaiterTableOrderScreen> &self);

    // A local edit of the note: the flag, the banner gone, the revisions, the redraw.
    void _noteEdited();
    // One write of the note as it is now, with the rebase and retry of a
    // write the master refused for a tab that changed meanwhile.
    QCoro::Task<bool> _writeNoteOnce();
    // The sync step's failure text, or the one saying that the write waits
    // offline and nothing reached the kitchen yet.
    QString _syncFailureText(const QString &refusalText) const;
    void _openVoidSentItemSheet(int index);
    void _openCompItemSheet(int index);
    void _openTableActionsSheet();
    void _openWaiterPayFlow();
    // The fire of a kitchen send, after the note was written: on success the
    // lines the master held are marked as the master reports; none when the
    // screen went meanwhile.
    struct FireOutcome {
        bool accepted = false;
        bool queued = false; // only waits in the offline outbox
        std::optional<QStringList> dispatched;
        QStringList skipped;
    };
    QCoro::Task<std::optional<FireOutcome>> _fireAndMarkSent(bool includeHeld, std::optional<CourseType> onlyCourse);
    // The endings of a kitchen send: done (with its message), the note not
    // written (the banner), the fire refused or only queued offline.
    void _endSend(const QString &message);
    void _endSendAfterFailedWrite();
    void _endSendAfterRefusedFire(bool queued, const QString &refusal);

    void _buildLayout();
    void _layoutBody();
    void _redraw();
    // The menu and the note as the client holds them now: one per turn of
    // the loop, whatever the burst of notifications.
    void _scheduleRedraw();
    void _redrawWithCatalogue();
    void _restyle();
    CheckPanelView _panelView(bool inSheet) const;
    void _pushCatalogue();

    QPointer<ZelvoSatelliteClient> _client;
    QPointer<WaiterSessionController> _session;
    QString _tableId;
    QString _waiterName;
    std::optional<qint64> _waiterId;
    std::optional<QString> _supervisorPin;
    std::optional<int> _initialGuestCount;

    int _checkRevision = 0;
    WaiterNote::Keys _lineKeys;
    WaiterNote _items;
    // The note as last written to the master or loaded from it: the base of
    // the next merge.
    WaiterNote _base;
    // The master's lines as last taken in: a notification that brings the
    // same list (another table's event) has nothing to merge.
    QList<CartItem> _lastTakenRemote;
    std::optional<qint64> _baseVersion;
    bool _hasUnsyncedChanges = false;
    bool _isSendingToKitchen = false;
    bool _isTableActionBusy = false;
    bool _isExitSyncing = false;
    std::optional<QString> _syncError;
    // Raised by every local edit: tells whether the waiter edited the note
    // while a write or a fire was out.
    quint64 _editRevision = 0;
    bool _syncInFlight = false;
    // Whether the last sync step failed because the write only waits offline.
    bool _lastSyncQueued = false;
    ZelvoCoalescedCall _redrawTurn{this, [this] { _redrawWithCatalogue(); }};
    bool _twoPane = true;

    WaiterOrderTitleBar *_titleBar = nullptr;
    WaiterSyncErrorBanner *_banner = nullptr;
    QWidget *_body = nullptr;
    WaiterCataloguePane *_catalogue = nullptr;
    WaiterCheckPanel *_panel = nullptr;
    WaiterPhoneOrderBar *_phoneBar = nullptr;
    QPointer<WaiterPhoneCheckSheet> _phoneSheet;
    // The client's catalogue lists as last handed to the pane.
    struct PushedCatalogue {
        QList<Product> products;
        QStringList categories;
        QList<ModifierGroup> groups;
        QList<ComboMenu> combos;
        QString currency;
    };
    PushedCatalogue _pushedCatalogue;
};
