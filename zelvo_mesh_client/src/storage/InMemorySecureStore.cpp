/*
 * Implements the secure store's read, write and remove over a map in memory, with settings that
 * make them slow, fail or refuse long values. Each of the three counts itself, waits for the
 * configured delay, then checks the failure settings before it touches the map. The values,
 * settings and counter live in one shared block, which a waiting operation holds on to. The plain
 * accessors reach that block directly.
 */
#include "InMemorySecureStore.h"

#include "OneShotResult.h"

#include <QTimer>

InMemorySecureStore::InMemorySecureStore()
    : _shared(std::make_shared<Shared>()) {}

// Without a delay this completes without suspending. Otherwise a timer bound to the application
// object resumes it, so a running event loop is needed.
QCoro::Task<> InMemorySecureStore::waitTurn() {
    const auto delay = _shared->delay;
    if (!delay) co_return;
    OneShotResult<bool> turn;
    QTimer::singleShot(*delay, QCoreApplication::instance(), [turn] { turn.settle(true); });
    co_await turn;
}

QCoro::Task<SecureStore::Result> InMemorySecureStore::read(const QString &key) {
    auto shared = _shared; // the store may go away while the caller waits
    // Counted before the wait and the checks, so failed operations are included.
    ++shared->operations;
    co_await waitTurn();
    // Read after the wait: a setting changed while the operation was pending still decides its
    // outcome.
    if (shared->failReads) co_return Result::failure(QStringLiteral("secure store unavailable"));
    const auto it = shared->values.constFind(key);
    // A missing key is a success without a value, not a failure.
    if (it == shared->values.constEnd()) co_return Result::success();
    co_return Result::success(*it);
}

QCoro::Task<SecureStore::Result> InMemorySecureStore::write(const QString &key, const QString &value) {
    auto shared = _shared;
    ++shared->operations;
    co_await waitTurn();
    if (shared->failWrites) co_return Result::failure(QStringLiteral("secure store refused the write"));
    // The limit itself is allowed: with 4, a text of 4 UTF-16 units is stored and one of 5 is
    // refused.
    if (shared->maxValueLength && value.size() > *shared->maxValueLength)
        co_return Result::failure(QStringLiteral("secure store refused a value past its size limit"));
    shared->values.insert(key, value);
    co_return Result::success();
}

QCoro::Task<SecureStore::Result> InMemorySecureStore::remove(const QString &key) {
    auto shared = _shared;
    ++shared->operations;
    co_await waitTurn();
    // Removals follow the same switch as writes.
    if (shared->failWrites) co_return Result::failure(QStringLiteral("secure store refused the removal"));
    shared->values.remove(key);
    co_return Result::success();
}

std::optional<QString> InMemorySecureStore::value(const QString &key) const {
    const auto it = _shared->values.constFind(key);
    if (it == _shared->values.constEnd()) return std::nullopt;
    return *it;
}

// Skips the delay, the counter, the failure switch and the length limit.
void InMemorySecureStore::setValue(const QString &key, const QString &value) {
    _shared->values.insert(key, value);
}

bool InMemorySecureStore::contains(const QString &key) const { return _shared->values.contains(key); }

QStringList InMemorySecureStore::keys() const { return _shared->values.keys(); }

void InMemorySecureStore::setDelay(std::optional<std::chrono::milliseconds> delay) { _shared->delay = delay; }

void InMemorySecureStore::setFailWrites(bool fail) { _shared->failWrites = fail; }

void InMemorySecureStore::setFailReads(bool fail) { _shared->failReads = fail; }

void InMemorySecureStore::setMaxValueLength(std::optional<qsizetype> length) {
    _shared->maxValueLength = length;
}

int InMemorySecureStore::operationCount() const { return _shared->operations; }
