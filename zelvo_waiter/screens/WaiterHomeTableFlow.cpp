// The home screen's flows: a tap on a table (access, manager override,
// covers, the open request), the table's page, the 86 summary and the
// refresh from the master, with the feedback messages they end with.
#include "WaiterHomeScreen.h"

#include "ZelvoMessageBar.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "screens/HomeLog.h"
#include "screens/WaiterTableOrderScreen.h"
#include "state/WaiterSessionController.h"
#include "widgets/home/CoversPickerSheet.h"
#include "widgets/home/WaiterManagerPinDialog.h"
#include "widgets/home/WaiterOutOfStockSheet.h"
#include "widgets/home/WaiterPullToRefresh.h"

namespace {

// Scans for an exact id and returns a copy of the first match, so callers can keep it across a
// wait while the client's list changes. A null client and an unknown id both give nullopt.
std::optional<RestaurantTable> findTable(const ZelvoSatelliteClient *client, const QString &tableId) {
    if (!client) return std::nullopt;
    const QList<RestaurantTable> tables = client->tables();
    for (const RestaurantTable &t : tables) {
        if (t.id() == tableId) return t;
    }
    return std::nullopt;
}

// Overwrites a PIN's characters before its storage is released.
void wipe(std::optional<QString> &pin) {
    if (pin) pin->fill(QLatin1Char('0'));
    pin.reset();
}

} // namespace

// Drops the message without trace when the screen is disposed or hidden, or when no overlay host
// is found, so callers need not test for these themselves.
void WaiterHomeScreen::_showFeedback(const QString &message, bool isError) {
    if (isDisposed() || isHidden()) return;
    if (ZelvoOverlayHost *host = ZelvoOverlayHost::of(this))
        host->showMessage(this, message, isError ? ZelvoMessageKind::failure : ZelvoMessageKind::info);
}

// The id is taken by value because the coroutine outlives the tap that started it. While the
// screen stays up, each way out must clear _isOpeningTable, or later taps would return at the
// first line. For a free table and 4 covers, openTable gets guestCount 4, then the page is pushed
// with an initial guest count of 4.
QCoro::Task<> WaiterHomeScreen::_handleTapTable(QString tableId) {
    if (_isOpeningTable) co_return;
    // Set before the first wait: a second tap during the dialog, the sheet or
    // the open request starts nothing.
    _isOpeningTable = true;
    // Taken before the first wait, since the screen can be destroyed during one. After a wait,
    // members are reached through self, and only once _gone has been checked.
    const LifetimeGuard self(this);
    ZelvoSoundCue::tapWithHaptic();
    const std::optional<RestaurantTable> found = findTable(_client, tableId);
    if (!found || !_session) {
        _isOpeningTable = false;
        co_return;
    }
    const RestaurantTable table = *found;
    const TableAccessDecision decision = _session->evaluateTableAccess(table);
    std::optional<QString> pin;
    if (!decision.canOpen()) {
        // A lock that no manager can lift ends here without a dialog. A missing or blank reason
        // falls back to the default text.
        if (!decision.canManagerOverride()) {
            _isOpeningTable = false;
            const QString reason = decision.lockReason().value_or(QString()).trimmed();
            _showFeedback(
                reason.isEmpty() ? QStringLiteral("Table verrouillée par un autre serveur.") : reason, true);
            co_return;
        }
        // No PIN back means the override was not given, and the flow stops. A table that can be
        // opened directly skips this and carries an empty pin onwards.
        pin = co_await _promptManagerOverridePin(table, decision);
        if (_gone(self)) {
            wipe(pin);
            co_return;
        }
        if (!pin) {
            self->_isOpeningTable = false;
            co_return;
        }
    }

    // A table that is not free already has its party, so neither covers nor an open request are
    // needed. The flag is cleared before the push because that wait lasts as long as the page
    // does.
    if (table.status() != TableStatus::free) {
        self->_isOpeningTable = false;
        co_await self->_pushOrderScreen(table.id(), std::nullopt, pin);
        wipe(pin);
        co_return;
    }

    const std::optional<int> covers = co_await CoversPickerSheet::show(ZelvoOverlayHost::of(&*self), table);
    if (_gone(self)) {
        wipe(pin);
        co_return;
    }
    // Without a cover count nothing has been sent to the client yet, so the table stays as it was.
    if (!covers) {
        self->_isOpeningTable = false;
        wipe(pin);
        co_return;
    }
    // Held in this frame: the client may go away during the request.
    QPointer<ZelvoSatelliteClient> client = self->_client;
    if (!client) {
        self->_isOpeningTable = false;
        wipe(pin);
        co_return;
    }
    // A named input, moved in: GCC 12 mishandles temporaries with destructors
    // inside a co_await expression.
    TableOperationRequests::OpenTableInput input{
        .tableId = table.id(),
        .guestCount = *covers,
        .supervisorPin = pin,
        .waiterId = self->_session ? self->_session->waiterUserIdInt() : std::nullopt,
        .waiterName = self->_waiterName(),
    };
    const WriteResult<> opened = co_await client->openTable(std::move(input));
    if (_gone(self)) {
        wipe(pin);
        co_return;
    }
    // Cleared for success and failure alike, and before the page's own long wait.
    self->_isOpeningTable = false;
    if (opened.ok()) {
        co_await self->_pushOrderScreen(table.id(), covers, pin);
    } else {
        const QString text = opened.message.value_or(QString()).trimmed();
        self->_showFeedback(
            text.isEmpty() ? QStringLiteral("Impossible d'ouvrir %1.").arg(table.numberOrName()) : text,
            true);
    }
    wipe(pin);
}

QCoro::Task<std::optional<QString>>
WaiterHomeScreen::_promptManagerOverridePin(RestaurantTable table, TableAccessDecision decision) {
    // Awaited here rather than handing back the dialog's task, so table and decision stay alive in
    // this frame until the dialog ends.
    co_return co_await WaiterManagerPinDialog::prompt(ZelvoOverlayHost::of(this), table, decision, _client);
}

QCoro::Task<> WaiterHomeScreen::_pushOrderScreen(QString tableId, std::optional<int> initialGuestCount,
                                                 std::optional<QString> supervisorPin) {
    const LifetimeGuard self(this);
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    if (!host || _gone(self)) co_return;
    if (host->messageBar()) host->messageBar()->dismiss();
    // Looked up afresh, as the list may have changed since the tap. If the table is no longer
    // listed, its id stands in for the name.
    const std::optional<RestaurantTable> table = findTable(_client, tableId);
    TableOrderRequest request{.tableId = tableId,
                              .tableName = table ? table->numberOrName() : tableId,
                              .waiterName = _waiterName(),
                              .waiterId = _session ? _session->waiterUserIdInt() : std::nullopt,
                              .supervisorPin = supervisorPin,
                              .initialGuestCount = initialGuestCount};
    wipe(supervisorPin);
    // The page must be built before the request's PIN is wiped below, since it is handed over
    // through request.
    ZelvoOverlay *page = _options.orderPage
                             ? _options.orderPage(request)
                             : new WaiterTableOrderScreen(_client, _session, request);
    wipe(request.supervisorPin);
    if (!page) co_return;
    // Resumes when the page ends. Feedback that is absent or only whitespace shows nothing.
    const std::optional<QString> feedback = co_await host->pushPage<QString>(page);
    if (_gone(self) || !feedback) co_return;
    const QString text = feedback->trimmed();
    if (!text.isEmpty()) self->_showFeedback(text);
}

QCoro::Task<> WaiterHomeScreen::_showOutOfStock86SummarySheet() {
    if (!_client) co_return;
    QList<Product> out;
    const QList<Product> products = _client->products();
    for (const Product &product : products) {
        if (product.is86()) out << product;
    }
    // With no product marked 86, no sheet opens at all.
    if (out.isEmpty()) co_return;
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    if (!host) co_return;
    co_await host->showSheet<bool>(new WaiterOutOfStockSheet(out));
}

QCoro::Task<> WaiterHomeScreen::_refreshFromMaster() {
    // A second pull during a running refresh returns here, so one request runs at a time.
    if (_isRefreshing || !_client) co_return;
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client = _client;
    _isRefreshing = true;
    _pull->setBusy(true);
    qCDebug(lcWaiterHome) << "refresh of the master's snapshot asked";
    co_await client->refreshSnapshot();
    // Only destruction stops the reset below. A screen that is merely hidden still gets its flag
    // and busy state cleared, otherwise every later refresh would be refused.
    if (self.destroyed()) co_return;
    self->_isRefreshing = false;
    self->_pull->setBusy(false);
}
