#pragma once

#include "OutboxHook.h"

#include <QPointer>

#include <functional>

class OfflineOutbox;

// The client's outbox: the stored OfflineOutbox, replayed through the
// client's own replay (the request path, then the client applies and
// notifies). Both belong to the client; once the outbox is gone, it reads
// as empty and nothing is replayed.
class StoredOutbox : public OutboxHook {
public:
    // Gives how many queued writes the master took.
    using Replay = std::function<QCoro::Task<int>()>;

    StoredOutbox(OfflineOutbox *outbox, Replay replay);

    QCoro::Task<> load() override;
    bool isEmpty() const override;
    QCoro::Task<int> flush() override;

private:
    QPointer<OfflineOutbox> _outbox;
    Replay _replay;
};
