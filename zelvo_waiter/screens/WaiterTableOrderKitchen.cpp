// The order screen's kitchen sends: the whole note, the held lines claimed,
// or one course; each writes the note first, then asks the master to fire.
#include "WaiterTableOrderScreen.h"

#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "rules/WaiterKitchenAck.h"
#include "screens/OrderLog.h"
#include "theme/WaiterCourseLooks.h"
#include "widgets/order/WaiterFireCourseSheet.h"

namespace {

// Carries out the kitchen sends in a fixed order: the note is written to the master,
// _fireAndMarkSent asks for the fire and marks the local lines from the answer, and one of the
// _endSend methods lowers the flag and tells the waiter the result. _isSendingToKitchen is raised
// before the first await, so a second send that starts meanwhile returns at once. The screen can
// close during any await, which is why the code tests _gone after it and then reaches the members
// through self.
const QString kSyncFailed = QStringLiteral("Échec de synchronisation avec la caisse principale.");
const QString kFireQueued =
    QStringLiteral("Envoi cuisine en attente hors ligne : rien n'est encore parti en cuisine.");

} // namespace

QCoro::Task<> WaiterTableOrderScreen::_sendToKitchen(bool claimHeld) {
    if (_isSendingToKitchen) co_return;
    // A plain send counts the lines due now, a claim counts the held ones too. The early stop
    // needs both a zero count and no unsaved edit: a note whose only change is a removed line has
    // nothing to fire but must still be written. A claim is not stopped here.
    const int count = claimHeld ? _unsentAllCount() : _unsentImmediateCount();
    if (!claimHeld && count == 0 && !_hasUnsyncedChanges) {
        _showMessage(QStringLiteral("Aucun nouvel article à envoyer en cuisine."));
        co_return;
    }
    const LifetimeGuard self(this);
    ZelvoSoundCue::tapWithHaptic();
    // Raised and drawn before the write starts, so the buttons already show the send while the
    // master is slow to answer.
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
    // Tested after the write and not before it: emptying the note is itself a change the master
    // must receive, but there is then nothing to fire.
    if (self->_items.isEmpty()) {
        self->_endSend(QStringLiteral("Note vidée et synchronisée pour %1.").arg(tableName));
        co_return;
    }
    const std::optional<FireOutcome> fire = co_await self->_fireAndMarkSent(claimHeld, std::nullopt);
    if (_gone(self) || !fire) co_return;
    if (!fire->accepted) {
        self->_endSendAfterRefusedFire(fire->queued,
                                       QStringLiteral("Synchronisé, mais l'envoi cuisine n'a pas abouti."));
        co_return;
    }
    QString text;
    // An empty dispatched list differs from none. With an empty list and two skipped ids the text
    // reports 2 articles without a kitchen send; with no list at all, one of the usual texts below
    // is shown.
    if (fire->dispatched && fire->dispatched->isEmpty() && !fire->skipped.isEmpty())
        text = QStringLiteral("Note synchronisée (%1 article(s) sans envoi cuisine).").arg(fire->skipped.size());
    else if (claimHeld)
        text = QStringLiteral("Suite réclamée et lancée en cuisine pour %1.").arg(tableName);
    else
        text = QStringLiteral("Commande envoyée en cuisine pour %1.").arg(tableName);
    self->_endSend(text);
}

QCoro::Task<> WaiterTableOrderScreen::_openFireCourseSheet() {
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    if (!host) co_return;
    const LifetimeGuard self(this);
    const QString tableName = _table().numberOrName();
    // The sheet works on the lines as they stand when it opens. The send that follows reads the
    // note again, so a change made meanwhile is still written.
    const QList<CartItem> items = _items.lines();
    QCoro::Task<std::optional<CourseType>> sheet = WaiterFireCourseSheet::show(host, tableName, items);
    const std::optional<CourseType> course = co_await std::move(sheet);
    if (_gone(self) || !course) co_return;
    co_await self->_sendCourseToKitchen(*course);
}

QCoro::Task<> WaiterTableOrderScreen::_sendCourseToKitchen(CourseType course) {
    if (_isSendingToKitchen) co_return;
    const LifetimeGuard self(this);
    ZelvoSoundCue::tapWithHaptic();
    _isSendingToKitchen = true;
    _syncError.reset();
    _redraw();
    _bumpCheckRevision();
    // An unedited empty note has nothing to write, so it goes straight to the empty-note ending
    // below.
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
    // Held lines are included because a course is fired on request; the course then narrows the
    // fire to its own lines.
    const std::optional<FireOutcome> fire = co_await self->_fireAndMarkSent(true, course);
    if (_gone(self) || !fire) co_return;
    if (!fire->accepted) {
        self->_endSendAfterRefusedFire(fire->queued, QStringLiteral("Aucun article en attente pour %1.").arg(label));
        co_return;
    }
    self->_endSend(QStringLiteral("Service %1 lancé en cuisine pour %2.").arg(label, tableName));
}

// Fires what the master holds for the table, then marks the note accordingly. The result is none
// when the screen or the client went away, and an outcome with accepted false when the fire was
// refused or queued.
QCoro::Task<std::optional<WaiterTableOrderScreen::FireOutcome>>
WaiterTableOrderScreen::_fireAndMarkSent(bool includeHeld, std::optional<CourseType> onlyCourse) {
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client = _client;
    if (!client) co_return std::nullopt;
    // Only what the master holds now is fired: a unit the waiter adds while
    // the fire is out is not marked as sent.
    const QList<CartItem> heldWhenFired = client->openTableItems().value(_tableId);
    OrderWriteRequests::FireTableInput input{
        .tableId = _tableId,
        .includeHeld = includeHeld,
        .serverName = _waiterName,
        .supervisorPin = _supervisorPin,
        .waiterId = _waiterId,
        .onlyCourse = onlyCourse,
    };
    const WriteResult<KitchenFireAnswer> sent = co_await client->fireTableToKitchen(std::move(input));
    // The client is tested again because it may have been destroyed during the await, and its
    // lines and version are read below.
    if (_gone(self) || !client) co_return std::nullopt;
    FireOutcome outcome{.accepted = sent.ok(),
                        .queued = sent.queuedOffline(),
                        .dispatched = sent.answer.dispatchedLineIds,
                        .skipped = sent.answer.skippedNoneStationIds};
    // A refused or queued fire leaves the note untouched, so its lines still count as unsent and
    // can be sent again.
    if (outcome.accepted) {
        // The master's lines changed during the fire only when its answer
        // carried them: they then tell what it sent.
        const QList<CartItem> heldAfter = client->openTableItems().value(self->_tableId);
        const std::optional<QList<CartItem>> answered =
            heldAfter.isSharedWith(heldWhenFired) ? std::nullopt : std::optional<QList<CartItem>>(heldAfter);
        const WaiterKitchenAck::FiredQuantities fired = WaiterKitchenAck::firedQuantities(heldWhenFired, answered);
        // The unsynced flag stays as the send found it: set only when the
        // waiter edited the note meanwhile, and those edits wait for the next write.
        self->_items.replaceLines(WaiterKitchenAck::applyDispatchedAck(
            self->_items.lines(), includeHeld, onlyCourse, outcome.dispatched, outcome.skipped, fired));
        // The version is read after the fire, together with the lines just marked, so that both
        // describe the same state of the master's table.
        self->_baseVersion = client->openTableVersionFor(self->_tableId);
    }
    co_return outcome;
}

void WaiterTableOrderScreen::_endSend(const QString &message) {
    _isSendingToKitchen = false;
    _syncError.reset();
    _redraw();
    _bumpCheckRevision();
    _showMessage(message);
}

// Unlike a refused fire, a failed write leaves its text in _syncError, so the banner stays up
// after the passing message. The error is set before the redraw, which is what shows the banner.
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
    // Waiting offline takes precedence over the caller's refusal text, since nothing was refused
    // yet.
    _showMessage(queued ? kFireQueued : refusal, true);
}
