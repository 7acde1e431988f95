/*
 * Stores secrets in the platform keychain by turning each read, write or removal into a QtKeychain
 * job and awaiting its signals. The three methods only prepare a job; one shared coroutine starts
 * it and turns its end, its destruction or the deadline into a result.
 */
#include "storage/KeychainSecureStore.h"

#include "OneShotResult.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Runs one keychain job to its end. The job deletes itself after finishing; a
// keychain that never answers is given up after the deadline so that a caller
// is never left waiting for ever.
QCoro::Task<SecureStore::Result> runJob(QKeychain::Job *job, bool isRead,
                                        std::chrono::milliseconds deadline) {
    // The three handlers below share this result. More than one can run for the same job, since a
    // finished job is destroyed afterwards, so the first answer has to be the one that stands.
    OneShotResult<SecureStore::Result> done;
    QObject::connect(job, &QKeychain::Job::finished, job, [done, isRead](QKeychain::Job *finished) {
        switch (finished->error()) {
        case QKeychain::NoError:
            if (isRead) {
                done.settle(SecureStore::Result::success(
                    static_cast<QKeychain::ReadPasswordJob *>(finished)->textData()));
            } else {
                done.settle(SecureStore::Result::success());
            }
            return;
        // A missing entry is no error: a read succeeds without a value, and removing an absent key
        // counts as done.
        case QKeychain::EntryNotFound:
            done.settle(SecureStore::Result::success());
            return;
        default:
            // errorString() names the key at most, never the stored text.
            done.settle(SecureStore::Result::failure(finished->errorString()));
        }
    });
    // Covers a job destroyed before it finished. The deadline timer is tied to the job and goes
    // with it, so without this handler the caller would wait for ever.
    QObject::connect(job, &QObject::destroyed, [done] {
        done.settle(SecureStore::Result::failure(QStringLiteral("keychain job ended without an answer")));
    });
    // The deadline ends the wait, not the job: a write reported as late may still reach the
    // keychain.
    QTimer::singleShot(deadline, job, [done] {
        done.settle(SecureStore::Result::failure(QStringLiteral("keychain did not answer in time")));
    });
    // Started only once the handlers are connected, so that no answer is missed.
    job->start();
    co_return co_await done;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds deadline)
    : _service(std::move(service))
    , _deadline(deadline) {}

// Not a coroutine itself: the key is copied into the job before the first wait, so the reference
// need not outlive the call.
QCoro::Task<SecureStore::Result> KeychainSecureStore::read(const QString &key) {
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setAutoDelete(true);
    job->setKey(key);
    return runJob(job, true, _deadline);
}

QCoro::Task<SecureStore::Result> KeychainSecureStore::write(const QString &key, const QString &value) {
    auto *job = new QKeychain::WritePasswordJob(_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    return runJob(job, false, _deadline);
}

QCoro::Task<SecureStore::Result> KeychainSecureStore::remove(const QString &key) {
    auto *job = new QKeychain::DeletePasswordJob(_service);
    job->setAutoDelete(true);
    job->setKey(key);
    return runJob(job, false, _deadline);
}
