// The order screen's kitchen sends: the whole note, the held lines claimed,
// or one course; each writes the note first, then asks the master to fire.
#include "WaiterTableOrderScreen.h"

#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "screens/OrderLog.h"
#include "state/WaiterKitchenAck.h"
#include "theme/WaiterCourseLooks.h"
#include "widgets/order/WaiterFireCourseSheet.h"

namespace {

const QString kSyncFailed = QStringLiteral("Échec de synchronisation avec la caisse principale.");
const QString kFireQueued =
    QStringLiteral("Envoi cuisine en attente hors ligne : rien n'est encore parti en cuisine.");

} // namespace

QCoro::Task<> WaiterTableOrderScreen::_sendToKitchen(bool claimHeld) {
    if (_isSendingToKitchen) co_return;
    const int count = claimHeld ? _unsentAllCount() : _unsentImmediateCount();
    if (!claimHeld && count == 0 && !_hasUnsyncedChanges) {
        _showMessage(QStringLiteral("Aucun nouvel article à envoyer en cuisine."));
        co_return;
    }
    Self self(this);
    ZelvoSoundCue::tapWithHaptic();
    _isSendingToKitchen = true;
    _syncError.reset();
    _redraw();
    _bumpCheckRevision();

    const bool written = co_await _syncItemsToMaster();
    if (_gone(self)) co_return;
    if (!written) {
        self->_endSendAfterFailedWrite();
        co_return;
    }
    const QString tableName = self->_table().numberOrName();
    if (self->_items.isEmpty()) {
        self->_endSend(QStringLiteral("Note vidée et synchronisée pour %1.").arg(tableName));
        co_return;
    }
    QPointer<ZelvoSatelliteClient> client = self->_client;
    if (!client) co_return;
    // Only what the master holds now is fired: a line the waiter adds while
    // the fire is out is not marked as sent.
    const QSet<QString> fired = self->_lineIdentifiers();
    OrderWriteRequests::FireTableInput input{
        .tableId = self->_tableId,
        .includeHeld = claimHeld,
        .serverName = self->_waiterName,
        .supervisorPin = self->_supervisorPin,
        .waiterId = self->_waiterId,
        .onlyCourse = std::nullopt,
    };
    const bool accepted = co_await client->fireTableToKitchen(std::move(input));
    if (_gone(self) || !client) co_return;
    if (!accepted) {
        self->_endSendAfterRefusedFire(client->lastWriteQueuedOffline(),
                                       QStringLiteral("Synchronisé, mais l'envoi cuisine n'a pas abouti."));
        co_return;
    }
    const std::optional<QStringList> dispatched = client->lastDispatchedLineIds();
    const QStringList skipped = client->lastSkippedNoneStationIds();
    self->_items = WaiterKitchenAck::applyDispatchedAck(self->_items, claimHeld, std::nullopt, dispatched, skipped,
                                                         fired);
    self->_baseVersion = client->openTableVersionFor(self->_tableId);
    // Still set only when the waiter edited the note during the send: those
    // edits wait for the next write.
    QString text;
    if (dispatched && dispatched->isEmpty() && !skipped.isEmpty())
        text = QStringLiteral("Note synchronisée (%1 article(s) sans envoi cuisine).").arg(skipped.size());
    else if (claimHeld)
        text = QStringLiteral("Suite réclamée et lancée en cuisine pour %1.").arg(tableName);
    else
        text = QStringLiteral("Commande envoyée en cuisine pour %1.").arg(tableName);
    self->_endSend(text);
}

QCoro::Task<> WaiterTableOrderScreen::_openFireCourseSheet() {
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    if (!host) co_return;
    Self self(this);
    const QString tableName = _table().numberOrName();
    const QList<CartItem> items = _items;
    QCoro::Task<std::optional<CourseType>> sheet = WaiterFireCourseSheet::show(host, tableName, items);
    const std::optional<CourseType> course = co_await std::move(sheet);
    if (_gone(self) || !course) co_return;
    co_await self->_sendCourseToKitchen(*course);
}

QCoro::Task<> WaiterTableOrderScreen::_sendCourseToKitchen(CourseType course) {
    if (_isSendingToKitchen) co_return;
    Self self(this);
    ZelvoSoundCue::tapWithHaptic();
    _isSendingToKitchen = true;
    _syncError.reset();
    _redraw();
    _bumpCheckRevision();
    if (_hasUnsyncedChanges || !_items.isEmpty()) {
        const bool written = co_await _syncItemsToMaster();
        if (_gone(self)) co_return;
        if (!written) {
            self->_endSendAfterFailedWrite();
            co_return;
        }
    }
    const QString tableName = self->_table().numberOrName();
    const QString label = WaiterCourseLooks::label(course);
    if (self->_items.isEmpty()) {
        self->_hasUnsyncedChanges = false;
        self->_endSend(QStringLiteral("Note vidée et synchronisée pour %1.").arg(tableName));
        co_return;
    }
    QPointer<ZelvoSatelliteClient> client = self->_client;
    if (!client) co_return;
    const QSet<QString> fired = self->_lineIdentifiers();
    OrderWriteRequests::FireTableInput input{
        .tableId = self->_tableId,
        .includeHeld = true,
        .serverName = self->_waiterName,
        .supervisorPin = self->_supervisorPin,
        .waiterId = self->_waiterId,
        .onlyCourse = course,
    };
    const bool accepted = co_await client->fireTableToKitchen(std::move(input));
    if (_gone(self) || !client) co_return;
    if (!accepted) {
        self->_endSendAfterRefusedFire(client->lastWriteQueuedOffline(),
                                       QStringLiteral("Aucun article en attente pour %1.").arg(label));
        co_return;
    }
    self->_items = WaiterKitchenAck::applyDispatchedAck(self->_items, true, course, client->lastDispatchedLineIds(),
                                                         client->lastSkippedNoneStationIds(), fired);
    self->_baseVersion = client->openTableVersionFor(self->_tableId);
    self->_endSend(QStringLiteral("Service %1 lancé en cuisine pour %2.").arg(label, tableName));
}

void WaiterTableOrderScreen::_endSend(const QString &message) {
    _isSendingToKitchen = false;
    _syncError.reset();
    _redraw();
    _bumpCheckRevision();
    _showMessage(message);
}

void WaiterTableOrderScreen::_endSendAfterFailedWrite() {
    _isSendingToKitchen = false;
    _syncError = _syncFailureText(kSyncFailed);
    _bumpCheckRevision();
    _redraw();
    _showMessage(*_syncError, true);
}

void WaiterTableOrderScreen::_endSendAfterRefusedFire(bool queued, const QString &refusal) {
    // The note is written; its lines stay to send.
    _isSendingToKitchen = false;
    _bumpCheckRevision();
    _redraw();
    _showMessage(queued ? kFireQueued : refusal, true);
}
