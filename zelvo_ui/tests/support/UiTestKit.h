#pragma once

// Helpers of the GUI tests: start a coroutine and read its result later (no
// nested event loop), let queued resumptions run, find a live widget by key.

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace uitest {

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

// Lets queued resumptions and deferred deletions run.
inline void drainEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(10);
    }
}

// The one live, not hidden widget of that key under `root`; null when there
// is none or more than one.
template <typename W = QWidget> W *byKey(const QWidget *root, const QString &key) {
    W *found = nullptr;
    for (W *w : root->findChildren<W *>(key)) {
        if (!w->isVisible()) continue;
        if (found) return nullptr;
        found = w;
    }
    return found;
}

} // namespace uitest
