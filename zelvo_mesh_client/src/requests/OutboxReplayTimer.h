#pragma once

#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

// Replays the offline outbox on a timer while it holds writes and the link is
// up, so that a write queued after a server error leaves as soon as the master
// takes writes again, not at the next reconnect. The delay doubles after each
// replay that leaves writes behind, up to a limit, and starts again from the
// first once the outbox is empty or the link went down (a connect replays the
// outbox itself).
//
// It never notifies: the replay it runs is its owner's.
class OutboxReplayTimer : public QObject, public Disposable {
public:
    struct Dependencies {
        std::function<bool()> linkUp;          // connected to a live master
        std::function<bool()> hasQueuedWrites; // the outbox is not empty
        std::function<QCoro::Task<int>()> replay;
        std::chrono::milliseconds firstDelay{5000};
        std::chrono::milliseconds longestDelay{30000};
    };

    explicit OutboxReplayTimer(Dependencies dependencies, QObject *parent = nullptr);

    // Starts the timer with the current delay, unless it waits already or
    // there is nothing to replay on a live link.
    void arm();
    // Nothing runs any more (the owner goes away).
    void dispose();

    bool isArmed() const;
    // The delay the next arm() waits.
    std::chrono::milliseconds nextDelay() const { return _delay; }

private:
    QCoro::Task<> _fire();

    Dependencies _deps;
    QTimer *_timer = nullptr;
    std::chrono::milliseconds _delay;
};
