#pragma once

#include <QCoro/QCoroTask>

// Writes made while the master was out of reach, kept in the secure store and
// replayed, oldest first, once the link is up again.
class OutboxHook {
public:
    virtual ~OutboxHook() = default;

    // Reads the stored outbox (at start-up).
    virtual QCoro::Task<> load() = 0;
    virtual bool isEmpty() const = 0;
    // Replays the queued writes; gives how many the master took.
    virtual QCoro::Task<int> flush() = 0;
};
