#pragma once

#include <QObject>

#include <functional>

// One call on a later turn of the event loop, however many times it is asked
// for before that turn: the client's notifications come in bursts, and a
// screen refreshes once for a burst, never inside the notification (where its
// widgets must not be deleted).
//
// A member of `context`, which receives the queued call: once the context is
// destroyed, a pending call never runs. The call is asked for again from
// inside itself as from anywhere else (it runs on the next turn).
class ZelvoCoalescedCall {
public:
    ZelvoCoalescedCall(QObject *context, std::function<void()> call);
    ZelvoCoalescedCall(const ZelvoCoalescedCall &) = delete;
    ZelvoCoalescedCall &operator=(const ZelvoCoalescedCall &) = delete;

    // Queues the call unless one is already queued.
    void schedule();
    bool isPending() const { return _pending; }

private:
    QObject *_context;
    std::function<void()> _call;
    bool _pending = false;
};
