// The order screen's one write of the note, and leaving the screen.
#include "WaiterTableOrderScreen.h"

#include "ZelvoSatelliteClient.h"
#include "screens/OrderLog.h"

#include <QCoro/QCoroSignal>

namespace {

const QString kQueuedBanner = QStringLiteral(
    "Caisse principale injoignable : la note attend hors ligne et partira dès le retour de la liaison. "
    "Rien n'est encore parti en cuisine.");
const QString kQueuedMessage = QStringLiteral("Note en attente hors ligne : rien n'est encore parti en cuisine.");

} // namespace

QString WaiterTableOrderScreen::_syncFailureText(const QString &refusalText) const {
    return _lastSyncQueued ? kQueuedBanner : refusalText;
}

QCoro::Task<bool> WaiterTableOrderScreen::_syncItemsToMaster() {
    const LifetimeGuard self(this);
    // One write of the note at a time: two writes resting on the same tab
    // version would race, and the master would refuse the second.
    while (self->_syncInFlight) {
        co_await qCoro(&*self, &WaiterTableOrderScreen::syncStepEnded);
        if (_gone(self)) co_return false;
    }
    self->_syncInFlight = true;
    const bool ok = co_await self->_writeNoteOnce();
    // The screen being destroyed still lets the next write in line go.
    if (self.destroyed()) co_return false;
    self->_syncInFlight = false;
    emit self->syncStepEnded();
    if (_gone(self)) co_return false;
    co_return ok;
}

QCoro::Task<bool> WaiterTableOrderScreen::_writeNoteOnce() {
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client = self->_client;
    // A refusal for a tab that changed on the master is answered once by
    // resting the note on the client's newer version of the tab.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!client) co_return false;
        const quint64 revisionAtStart = self->_editRevision;
        const WaiterNote written = self->_items;
        QString tableId = self->_tableId;
        QList<CartItem> lines = written.lines();
        SyncTableItemsOptions options{
            .baseVersion = self->_baseVersion,
            .guestCount = self->_effectiveGuestCount(),
            .supervisorPin = self->_supervisorPin,
            .waiterId = self->_waiterId,
            .waiterName = self->_waiterName,
        };
        const WriteResult<TabLinesAnswer> synced =
            co_await client->syncTableItems(std::move(tableId), std::move(lines), std::move(options));
        if (_gone(self) || !client) co_return false;
        const bool ok = synced.ok();
        self->_lastSyncQueued = synced.queuedOffline();
        const QList<CartItem> master = client->openTableItems().value(self->_tableId);
        if (ok) {
            if (self->_editRevision == revisionAtStart) {
                self->_loadItemsFromClient();
                self->_hasUnsyncedChanges = false;
            } else {
                // The waiter edited the note while it was being written: keep
                // those edits on top of what the master now holds, and write
                // them with the next step.
                self->_mergeRemoteItemsIntoLocal(written, master);
                self->_baseVersion = client->openTableVersionFor(self->_tableId);
                qCDebug(lcWaiterOrder) << "note edited during its write; edits kept for the next write";
            }
            self->_bumpCheckRevision();
            self->_redraw();
            co_return true;
        }
        // What the master reported while the write was out.
        // What the master holds now, lines of other terminals included: the
        // retry writes them back with the waiter's edits.
        if (self->_hasUnsyncedChanges && !master.isEmpty())
            self->_mergeRemoteItemsIntoLocal(self->_base, master);
        const std::optional<qint64> held = client->openTableVersionFor(self->_tableId);
        const bool newerTab = held && (!self->_baseVersion || *held > *self->_baseVersion);
        if (self->_lastSyncQueued || attempt > 0 || !newerTab) break;
        qCInfo(lcWaiterOrder) << "note write refused; rebased on tab version" << *held << "and retried once";
        self->_baseVersion = held;
    }
    self->_bumpCheckRevision();
    self->_redraw();
    co_return false;
}

QCoro::Task<> WaiterTableOrderScreen::_handleExitScreen() {
    if (_isExitSyncing) co_return;
    if (!_hasUnsyncedChanges) {
        dismiss();
        co_return;
    }
    const LifetimeGuard self(this);
    _isExitSyncing = true;
    _syncError.reset();
    _redraw();
    bool ok = co_await _syncItemsToMaster();
    if (_gone(self)) co_return;
    // Edits made during the write are written too before the page goes.
    for (int extra = 0; ok && self->_hasUnsyncedChanges && extra < 2; ++extra) {
        ok = co_await self->_syncItemsToMaster();
        if (_gone(self)) co_return;
    }
    self->_isExitSyncing = false;
    if (ok && !self->_hasUnsyncedChanges) {
        self->_syncError.reset();
        self->dismiss();
        co_return;
    }
    self->_syncError = self->_syncFailureText(
        QStringLiteral("Impossible de synchroniser les modifications de la note avec la caisse principale."));
    self->_redraw();
    self->_bumpCheckRevision();
    self->_showMessage(self->_lastSyncQueued
                           ? kQueuedMessage
                           : QStringLiteral("Échec de synchronisation de la note avec la caisse principale."),
                       true);
}

void WaiterTableOrderScreen::_forceExit() {
    // A write already queued offline stays there and is replayed by the client.
    _hasUnsyncedChanges = false;
    _syncError.reset();
    dismiss();
}

void WaiterTableOrderScreen::prepareForForcedClose() {
    if (!_hasUnsyncedChanges || !_client) return;
    // The session locked or the window is closing: one write of the note is
    // started in the client, which finishes it (or queues it) on its own.
    SyncTableItemsOptions options{
        .baseVersion = _baseVersion,
        .guestCount = _effectiveGuestCount(),
        .supervisorPin = _supervisorPin,
        .waiterId = _waiterId,
        .waiterName = _waiterName,
    };
    qCInfo(lcWaiterOrder) << "closing with unsaved note edits: one write started";
    _client->syncTableItems(_tableId, _items.lines(), std::move(options));
    _hasUnsyncedChanges = false;
}
