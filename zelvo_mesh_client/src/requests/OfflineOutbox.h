#pragma once

#include "OneShotResult.h"
#include "OutboxEntry.h"

#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class ClientPreferences;

// The writes that wait for the master: kept in memory oldest first and stored,
// as one JSON array, under "zelvo_satellite_outbox_v1" in the secure store (a
// queued body may carry a supervisor PIN, so it never goes to the plain
// preference store).
//
// Every change is stored before the operation that made it returns, so a write
// reported as queued survives a restart. Where the secure store cannot be used,
// the outbox lives in memory (one debug line says so at the switch):
// - a store that could not be read is never written in this run (it may hold
//   an outbox this run never saw);
// - a store that refused a write is cleared once at the switch, so that a
//   restart never replays what this run goes on to send, and is tried again at
//   every later change; once a write succeeds the outbox is stored again.
//
// It never notifies: the owner notifies after an operation that gives true.
class OfflineOutbox : public QObject, public Disposable {
public:
    static QString storageKey() { return QStringLiteral("zelvo_satellite_outbox_v1"); }
    static constexpr int capacity = 200;

    explicit OfflineOutbox(std::shared_ptr<ClientPreferences> prefs, QObject *parent = nullptr);
    ~OfflineOutbox() override;

    // Ends every operation at its next wait; nothing is stored afterwards.
    void dispose();

    const QList<OutboxEntry> &entries() const { return _entries; }
    bool isEmpty() const { return _entries.isEmpty(); }
    int size() const { return int(_entries.size()); }
    bool contains(const QString &idempotencyKey) const;
    // Queued writes of any of these tables (OutboxEntry::tablesOfWrite).
    bool holdsWritesOf(const QStringList &tables) const;
    // The outbox is not in the secure store now: it could not be read, or the
    // last write was refused.
    bool isMemoryOnly() const { return _storeUnreadable || _memoryOnly; }

    // Reads the stored outbox (moving one left in the plain preference store
    // into the secure store). Keeps the first `capacity` valid entries, each key
    // once; a stored text that is not a JSON array leaves the outbox as it is.
    QCoro::Task<> load();

    // Queues a write and stores the outbox. An empty key, or one already queued,
    // changes nothing. A line-list write takes the place of the table's queued
    // line list when that is the table's latest queued write and no kitchen
    // bump stands after it (each list carries the whole tab, and the master
    // would refuse the newer one as out of date after the older one); with a
    // kitchen send or any other write of the table, or a bump (whose table is
    // not known here) after it, the newer list waits at the end, so that the
    // send fires only what was there when it was made. A full outbox first
    // drops its oldest entry. Gives true when the outbox changed.
    QCoro::Task<bool> enqueue(QJsonObject body, QString idempotencyKey, QString path);

    // Removes the entry with this key (wherever it now is) and stores the
    // outbox. Gives true when there was one.
    QCoro::Task<bool> remove(QString idempotencyKey);

    // Stores the outbox as it is now; the key is removed when it is empty.
    // Returns once a write holding every change made before the call is done
    // (writes never overlap, so an older text can never land after a newer).
    QCoro::Task<> persist();

private:
    void _useMemoryOnly(const QString &reason);
    QCoro::Task<> _writeStore();
    void _wakePersistWaiters(bool all);

    // The place of the queued line list that `entry` replaces, or -1.
    qsizetype _replacedLineList(const OutboxEntry &entry) const;
    // Stores the current entries (or removes the key); false when refused.
    QCoro::Task<bool> _storeSecurely(QString *error);

    std::shared_ptr<ClientPreferences> _prefs;
    QList<OutboxEntry> _entries;
    // The stored outbox could not be read at load: never written in this run.
    bool _storeUnreadable = false;
    // The last write to the secure store was refused.
    bool _memoryOnly = false;
    // The plain preference store still holds an outbox that could not be moved.
    bool _plainLeftover = false;

    // Store writes: each change takes a serial number; one writer at a time
    // stores the latest state until the stored serial caught up.
    quint64 _changeSerial = 0;
    quint64 _storedSerial = 0;
    bool _writerRunning = false;
    QList<std::pair<quint64, OneShotResult<bool>>> _persistWaiters;
};
