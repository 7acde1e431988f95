#pragma once

// The one way the tests start a coroutine and read its result later, without
// a nested event loop: QTRY_* on done(), or a kit's wait for it.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>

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

// Runs a started coroutine until it ends, `limitMs` at the most; whether it
// ended.
template <typename T> bool finishes(const Started<T> &started, int limitMs = 5000) {
    return QTest::qWaitFor([&] { return started.done(); }, limitMs);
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
