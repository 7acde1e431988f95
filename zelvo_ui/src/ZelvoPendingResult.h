#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A value delivered once and awaited by one coroutine, independent of the
// lifetime of whoever delivers it.
//
// Copies share one state. settle() stores the value (the first call wins) and
// resumes the waiting coroutine on a later turn of the event loop, queued on
// the application object: never inside the call that settled it (a sheet's
// button handler, a destructor), and never lost because the settling widget
// is deleted right after.
template <typename T> class ZelvoPendingResult {
public:
    ZelvoPendingResult()
        : _state(std::make_shared<State>()) {}

    void settle(T value) const {
        if (_state->value) return;
        _state->value.emplace(std::move(value));
        auto waiter = std::exchange(_state->waiter, {});
        if (!waiter) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    bool isSettled() const { return _state->value.has_value(); }

    bool await_ready() const noexcept { return _state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { _state->waiter = waiter; }
    T await_resume() const { return *_state->value; }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> _state;
};
