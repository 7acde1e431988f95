#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A value that is delivered once and awaited by one coroutine.
//
// Producers (signal handlers, timers) keep copies and call settle(); the first
// call wins and later ones are ignored. The awaiting coroutine is resumed on a
// later turn of the event loop, never inside the producer's call: a reply
// aborted from a timer, a socket error or dispose() would otherwise run the
// rest of the coroutine inside that call, and could destroy the very object
// that is still emitting.
//
// Every producer of a value must settle it on each way out (also when the
// object it watches is destroyed): a coroutine whose value is never settled
// never resumes and its frame is never freed.
template <typename T> class OneShotResult {
public:
    OneShotResult()
        : _state(std::make_shared<State>()) {}

    void settle(T value) const {
        if (_state->value) return;
        _state->value.emplace(std::move(value));
        resumeLater();
    }
    bool isSettled() const { return _state->value.has_value(); }

    bool await_ready() const noexcept { return _state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { _state->waiter = waiter; }
    T await_resume() const { return std::move(*_state->value); }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

    void resumeLater() const {
        auto waiter = std::exchange(_state->waiter, {});
        if (!waiter) return;
        // The application object outlives every client; the resumption is
        // queued on it so that it never depends on the producer surviving.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> _state;
};
