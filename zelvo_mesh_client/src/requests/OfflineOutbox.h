#pragma once

#include "async/OneShotResult.h"
#include "OutboxEntry.h"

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
// the outbox lives in memory for the run (one debug line says so) and the store
// is not written again until the next start: a stored outbox that could not be
// read is never overwritten.
//
// It never notifies: the owner notifies after an operation that gives true.
class OfflineOutbox : public QObject {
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
    // The secure store failed during this run: the outbox is in memory only.
    bool isMemoryOnly() const { return _memoryOnly; }

    // Reads the stored outbox (moving one left in the plain preference store
    // into the secure store). Keeps the first `capacity` valid entries, each key
    // once; a stored text that is not a JSON array leaves the outbox as it is.
    QCoro::Task<> load();

    // Queues a write and stores the outbox. An empty key, or one already queued,
    // changes nothing. A line-list write replaces the queued line-list writes of
    // the same table, taking the place of the oldest of them (each carries the
    // whole list, and the master would refuse the newer one as out of date
    // after the older one). A full outbox first drops its oldest entry. Gives
    // true when the outbox changed.
    QCoro::Task<bool> enqueue(QJsonObject body, QString idempotencyKey, QString path);

    // Removes the entry with this key (wherever it now is) and stores the
    // outbox. Gives true when there was one.
    QCoro::Task<bool> remove(QString idempotencyKey);

    // Stores the outbox as it is now; the key is removed when it is empty.
    // Returns once a write holding every change made before the call is done
    // (writes never overlap, so an older text can never land after a newer).
    QCoro::Task<> persist();

private:
    using Self = QPointer<OfflineOutbox>;
    static bool _gone(const Self &self) { return !self || self->_disposed; }

    void _useMemoryOnly(const QString &reason);
    QCoro::Task<> _writeStore();
    void _wakePersistWaiters(bool all);

    std::shared_ptr<ClientPreferences> _prefs;
    QList<OutboxEntry> _entries;
    bool _disposed = false;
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
