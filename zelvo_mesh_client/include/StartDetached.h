#pragma once

#include <QCoro/QCoroTask>

#include <utility>

// Starts a coroutine without waiting for it: the task is dropped and the
// coroutine runs on to its end. It must therefore guard itself after every
// wait (its owner may be gone by then).
template <typename T> void startDetached(QCoro::Task<T> &&task) {
    [[maybe_unused]] auto dropped = std::move(task);
}
