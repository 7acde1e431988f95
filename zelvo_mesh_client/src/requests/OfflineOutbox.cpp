/*
 * Holds writes in a list until they are removed by key, and mirrors that list to the secure store
 * as one text. enqueue and remove change the list at once and then wait in persist, which numbers
 * the change and either becomes the single writer or joins the waiters. The writer loops in
 * _writeStore until the stored number has caught up with the last change, waking the waiters it
 * has covered. load replaces the list, so it belongs before the first enqueue. After a wait, the
 * code checks that the object is still there before it uses members again.
 */
#include "OfflineOutbox.h"

#include "ClientPreferences.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QSet>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcOfflineOutbox, "zelvo.requests.outbox")

namespace {

// Developer output; callers pass paths, keys and store errors, never a body.
void outboxDebug(const QString &text) {
    qCDebug(lcOfflineOutbox).noquote() << QStringLiteral("[ZelvoSatelliteClient] ") + text;
}

QString nowText() { return mapread::isoDateTime(ZelvoClock::now().toLocalTime()); }

QString storedText(const QList<OutboxEntry> &entries) {
    QJsonArray array;
    for (const OutboxEntry &entry : entries) array.append(entry.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

OfflineOutbox::OfflineOutbox(std::shared_ptr<ClientPreferences> prefs, QObject *parent)
    : QObject(parent)
    , _prefs(std::move(prefs)) {}

OfflineOutbox::~OfflineOutbox() { dispose(); }

void OfflineOutbox::dispose() {
    if (!markDisposed()) return;
    // A waiter that is never settled would never resume.
    _wakePersistWaiters(true);
}

bool OfflineOutbox::contains(const QString &idempotencyKey) const {
    return std::any_of(_entries.cbegin(), _entries.cend(),
                       [&](const OutboxEntry &e) { return e.idempotencyKey == idempotencyKey; });
}

// A queued write that names no table never matches, so it does not count as pending for any table.
bool OfflineOutbox::holdsWritesOf(const QStringList &tables) const {
    if (tables.isEmpty()) return false;
    return std::any_of(_entries.cbegin(), _entries.cend(), [&](const OutboxEntry &e) {
        const QStringList written = e.tableIds();
        return std::any_of(written.cbegin(), written.cend(),
                           [&](const QString &table) { return tables.contains(table); });
    });
}

// The early return keeps the debug line to one per switch; a later successful write clears the
// flag, after which a new refusal is reported again.
void OfflineOutbox::_useMemoryOnly(const QString &reason) {
    if (_memoryOnly) return;
    _memoryOnly = true;
    outboxDebug(
        QStringLiteral("Secure store unusable (%1): the offline outbox is kept in memory; queued writes will "
                       "not survive a restart")
            .arg(reason));
}

QCoro::Task<> OfflineOutbox::load() {
    const LifetimeGuard self(this);
    if (self.gone()) co_return;
    // The local copy keeps the preferences alive through the wait, even when the outbox is
    // destroyed meanwhile.
    const auto prefs = _prefs;
    const QString key = storageKey();

    std::optional<QString> text;
    try {
        text = co_await ClientPreferences::readSecret(prefs, key);
    } catch (const std::exception &e) {
        if (self.gone()) co_return;
        const QString error = QString::fromUtf8(e.what());
        outboxDebug(QStringLiteral("Failed loading offline outbox: ") + error);
        // This flag keeps _writeStore out of its secure-store branch, the only place that clears
        // _memoryOnly, so both stay set for the rest of the run.
        self->_storeUnreadable = true;
        self->_useMemoryOnly(error);
        // An outbox an older version left in the plain store is still replayed
        // in this run; it is not moved, and not written back there.
        text = prefs->text(key);
    }
    if (self.gone()) co_return;
    // The plain store still holds an outbox: the move into the secure store
    // did not happen (or the secure store had its own). It goes once the
    // outbox is stored securely, or once it is empty.
    self->_plainLeftover = prefs->contains(key);

    if (text && !text->trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            outboxDebug(QStringLiteral("Failed loading offline outbox: ") + parseError.errorString());
        } else if (doc.isArray()) {
            const QString now = nowText();
            QList<OutboxEntry> kept;
            QSet<QString> keys;
            const QJsonArray array = doc.array();
            for (const QJsonValue &value : array) {
                if (kept.size() >= capacity) break;
                auto entry = OutboxEntry::fromJson(value, now);
                // An unreadable entry is skipped without losing the others. Of two entries with
                // one key the earlier stays: keys a, b, a give a, b.
                if (!entry || keys.contains(entry->idempotencyKey)) continue;
                keys.insert(entry->idempotencyKey);
                kept.append(std::move(*entry));
            }
            self->_entries = std::move(kept);
        }
    }
    // The move itself happens in the writer: it stores the list securely and then drops the plain
    // copy.
    if (self->_plainLeftover && !self->_storeUnreadable) co_await self->persist();
}

QCoro::Task<bool> OfflineOutbox::enqueue(QJsonObject body, QString idempotencyKey, QString path) {
    if (isDisposed()) co_return false;
    const QString key = idempotencyKey.trimmed();
    OutboxEntry entry{key, path.trimmed(), std::move(body), nowText()};
    // The key is compared after trimming, so " k1 " counts as a duplicate of a queued "k1".
    if (key.isEmpty() || entry.path.isEmpty() || contains(key)) co_return false;

    const qsizetype replacedAt = _replacedLineList(entry);
    if (replacedAt >= 0) {
        // This refers to the slot that replace overwrites, so the old path and key must be logged
        // first. Afterwards the old key is no longer found by contains or remove.
        const OutboxEntry &queued = _entries.at(replacedAt);
        outboxDebug(
            QStringLiteral("Offline outbox: a newer line list for %1 replaces the queued one (key %2)")
                .arg(queued.path, queued.idempotencyKey));
        _entries.replace(replacedAt, std::move(entry));
    } else {
        // At 200 entries one is dropped, leaving 199, and the append brings the list back to 200.
        while (_entries.size() >= capacity) {
            const OutboxEntry dropped = _entries.takeFirst();
            outboxDebug(QStringLiteral("Offline outbox full (%1 entries): dropped the oldest queued write %2 "
                                       "(key %3, queued %4)")
                            .arg(capacity)
                            .arg(dropped.path, dropped.idempotencyKey, dropped.createdAt));
        }
        _entries.append(std::move(entry));
    }
    co_await persist();
    // True means queued, not stored: a refused store write does not change the result.
    co_return true;
}

qsizetype OfflineOutbox::_replacedLineList(const OutboxEntry &entry) const {
    if (!entry.isLineListWrite()) return -1;
    const QStringList tables = entry.tableIds();
    // Walks from the newest entry back, so the first one that shares a table decides. With a line
    // list for table 5 at 0 and one for table 7 at 1, a new list for table 5 passes over 1 and
    // gives 0, if the paths match. With a kitchen send for table 5 at 2, it stops there and gives
    // -1.
    for (qsizetype i = _entries.size() - 1; i >= 0; --i) {
        const OutboxEntry &queued = _entries.at(i);
        if (queued.isKitchenBump()) return -1;
        const QStringList written = queued.tableIds();
        const bool sameTable = std::any_of(written.cbegin(), written.cend(),
                                           [&](const QString &table) { return tables.contains(table); });
        if (!sameTable) continue;
        return queued.isLineListWrite() && queued.path == entry.path ? i : -1;
    }
    return -1;
}

// The key must be given as stored, without blanks at its ends; unlike enqueue, this does not trim
// it.
QCoro::Task<bool> OfflineOutbox::remove(QString idempotencyKey) {
    if (isDisposed()) co_return false;
    const auto at = std::find_if(_entries.cbegin(), _entries.cend(),
                                 [&](const OutboxEntry &e) { return e.idempotencyKey == idempotencyKey; });
    if (at == _entries.cend()) co_return false;
    _entries.erase(at);
    co_await persist();
    co_return true;
}

QCoro::Task<> OfflineOutbox::persist() {
    const LifetimeGuard self(this);
    if (self.gone()) co_return;
    // The number is taken before looking at the writer, so a running writer sees the new change
    // when it tests its loop condition again.
    const quint64 ticket = ++_changeSerial;
    if (_writerRunning) {
        OneShotResult<bool> stored;
        _persistWaiters.append({ticket, stored});
        co_await stored;
        co_return;
    }
    self->_writerRunning = true;
    co_await self->_writeStore();
    // Disposed, the writer still ends: its waiters are woken.
    if (self.destroyed()) co_return;
    // Cleared before the waiters wake, so that one of them calling persist again starts a new
    // writer instead of waiting for one that has ended.
    self->_writerRunning = false;
    self->_wakePersistWaiters(true);
}

QCoro::Task<> OfflineOutbox::_writeStore() {
    const LifetimeGuard self(this);
    const auto prefs = self->_prefs;
    const QString key = storageKey();
    while (!self.gone() && self->_storedSerial < self->_changeSerial) {
        // Taken before the write, because changes may arrive during it. If 5 is being written
        // while 6 and 7 arrive, the next round takes 7 and one write covers both.
        const quint64 target = self->_changeSerial;
        if (self->_storeUnreadable) {
            if (self->_entries.isEmpty() && self->_plainLeftover) {
                // Everything that outbox held has been sent or dropped: its
                // copy in the plain store must not be replayed again.
                try {
                    prefs->remove(key);
                    self->_plainLeftover = false;
                } catch (const std::exception &e) {
                    outboxDebug(QStringLiteral("Failed persisting offline outbox: ") +
                                QString::fromUtf8(e.what()));
                }
            }
        } else {
            QString error;
            const bool stored = co_await self->_storeSecurely(&error);
            if (self.gone()) co_return;
            if (stored) {
                if (self->_memoryOnly) {
                    self->_memoryOnly = false;
                    outboxDebug(QStringLiteral("Offline outbox stored in the secure store again"));
                }
            } else {
                outboxDebug(QStringLiteral("Failed persisting offline outbox: ") + error);
                if (!self->_memoryOnly) {
                    self->_useMemoryOnly(error);
                    // What is stored no longer matches the outbox: a restart
                    // would replay writes this run goes on to send. Cleared
                    // once; the next change tries the store again.
                    const bool cleared = co_await ClientPreferences::removeSecret(prefs, key);
                    if (self.gone()) co_return;
                    if (!cleared) outboxDebug(QStringLiteral("Failed clearing the stored offline outbox"));
                }
            }
            // The plain copy goes only after the secure write has succeeded, so a stop between the
            // two steps leaves two copies rather than none.
            if (!self->_memoryOnly && self->_plainLeftover) {
                // Stored securely now: the plain copy can go.
                try {
                    prefs->remove(key);
                    self->_plainLeftover = false;
                } catch (const std::exception &e) {
                    outboxDebug(QStringLiteral("Failed removing the offline outbox from preferences: ") +
                                QString::fromUtf8(e.what()));
                }
            }
        }
        // Advances after a refused or skipped write too. Otherwise the loop would retry the same
        // state without end and its waiters would stay blocked.
        self->_storedSerial = target;
        self->_wakePersistWaiters(false);
    }
}

// The error text is written after a wait, so the pointer must stay valid until this task ends;
// _writeStore awaits it with the text in its own frame. Past the first wait only local copies are
// used, not members.
QCoro::Task<bool> OfflineOutbox::_storeSecurely(QString *error) {
    const auto prefs = _prefs;
    const QString key = storageKey();
    try {
        if (_entries.isEmpty()) {
            // Removal reports failure by its result; throwing here sends it through the same
            // handler as a failed write.
            if (!co_await ClientPreferences::removeSecret(prefs, key))
                throw std::runtime_error("secure store remove failed");
        } else {
            // The text is built before the wait, so later changes to the list cannot alter what
            // this write holds.
            co_await ClientPreferences::writeSecret(prefs, key, storedText(_entries));
        }
        co_return true;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    }
    co_return false;
}

// With stored number 7, waiters 6 and 7 are woken and 9 stays. The index moves only past kept
// waiters, since takeAt shifts the rest down.
void OfflineOutbox::_wakePersistWaiters(bool all) {
    for (qsizetype i = 0; i < _persistWaiters.size();) {
        if (all || _persistWaiters.at(i).first <= _storedSerial) {
            _persistWaiters.takeAt(i).second.settle(true);
        } else {
            ++i;
        }
    }
}
