#pragma once

// The event loop as every test drives it: the one way to start a coroutine and
// read its result later (no nested event loop: QTRY_* on done()), to run what
// is queued, to let the timers of a span fire before checking that nothing
// happened, and to drain the loop when a test ends.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace zelvotest {

template <typename T> struct Started {
    std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
    bool done() const { return result->has_value(); }
    const T &value() const { return **result; }
};

template <typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await task;
}

template <typename T> Started<T> start(QCoro::Task<T> &&task) {
    Started<T> started;
    [[maybe_unused]] auto runner = collect(std::move(task), started.result);
    return started;
}

// A task without a value: done() once it has ended.
inline QCoro::Task<> collectVoid(QCoro::Task<> task, std::shared_ptr<std::optional<bool>> out) {
    co_await task;
    *out = true;
}

inline Started<bool> start(QCoro::Task<> &&task) {
    Started<bool> started;
    [[maybe_unused]] auto runner = collectVoid(std::move(task), started.result);
    return started;
}

// Runs the loop until a started coroutine has ended, `limitMs` at the most;
// whether it ended.
template <typename T> bool waitForEnd(const Started<T> &started, int limitMs = 20000) {
    return QTest::qWaitFor([&started] { return started.done(); }, limitMs);
}

// Runs a coroutine to its end; its value, none when it did not end in time.
template <typename T> std::optional<T> runToEnd(QCoro::Task<T> &&task, int limitMs = 20000) {
    const Started<T> started = start(std::move(task));
    if (!waitForEnd(started, limitMs)) return std::nullopt;
    return started.value();
}

inline bool runToEnd(QCoro::Task<> &&task, int limitMs = 20000) {
    return waitForEnd(start(std::move(task)), limitMs);
}

// Runs what is queued for the coming turns of the loop (a queued refresh, a
// resumed coroutine, a layout request), a fixed number of turns and without
// waiting: what only a later timer would do does not run. Checking after it
// that nothing happened does not depend on the machine's speed.
inline void runQueuedCalls(int turns = 8) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Runs the loop until a timer started now for `span` has fired, then what
// the timers before it queued. Qt fires timers in the order they fall due, so
// every timer due within `span` (with room for the 5 % by which Qt may move a
// coarse timer) has fired by then however slow the machine: a check that
// nothing happened holds because the timer that could have done it has run,
// not because the test waited long enough. False when the loop never got
// there (a minute).
inline bool letTimersFire(std::chrono::milliseconds span) {
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(span + span / 10 + std::chrono::milliseconds(5));
    const bool reached = QTest::qWaitFor([&fired] { return fired; }, 60000);
    runQueuedCalls();
    return reached;
}

// Lets queued resumptions, closing sockets and deferred deletions run, so that
// no coroutine frame is left waiting when a test ends (the sanitizer build
// reports those).
inline void drainEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(10);
    }
}

} // namespace zelvotest
