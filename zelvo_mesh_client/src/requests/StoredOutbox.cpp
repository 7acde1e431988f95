/*
 * Adapts the stored outbox to the hook through a guarded pointer: once the outbox is destroyed,
 * load does nothing and flush gives 0.
 */
#include "StoredOutbox.h"

#include "OfflineOutbox.h"

StoredOutbox::StoredOutbox(OfflineOutbox *outbox, Replay replay)
    : _outbox(outbox)
    , _replay(std::move(replay)) {}

QCoro::Task<> StoredOutbox::load() {
    QPointer<OfflineOutbox> outbox = _outbox;
    if (outbox) co_await outbox->load();
}

bool StoredOutbox::isEmpty() const { return !_outbox || _outbox->isEmpty(); }

QCoro::Task<int> StoredOutbox::flush() {
    if (!_outbox) co_return 0;
    co_return co_await _replay();
}
