#pragma once

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

// The one lifetime rule of the objects whose coroutines wait.
//
// An object goes with its Qt parent. One whose life ends before it goes (its
// timers, sockets and requests stopped by dispose(), the object deleted later)
// is also a Disposable. A coroutine of such an object takes a LifetimeGuard of
// it before its first await; after every await it asks the guard whether the
// object is gone, and from then on reaches the object only through the guard,
// never through `this` (the frame may resume after the object went).
//
//     const LifetimeGuard self(this);
//     co_await ...;
//     if (self.gone()) co_return;
//     self->_apply(...);

// The two-phase end of an object: disposed first, deleted later.
class Disposable {
public:
    bool isDisposed() const { return _disposed; }

protected:
    Disposable() = default;
    ~Disposable() = default;
    // Marks the object disposed; true on the first call only, so that
    // dispose() ends things once.
    bool markDisposed() { return !std::exchange(_disposed, true); }

private:
    bool _disposed = false;
};

template <typename T> class LifetimeGuard {
    static_assert(std::is_base_of_v<QObject, T>, "a guard watches a QObject");

public:
    explicit LifetimeGuard(T *object)
        : _object(object) {}

    // The object was destroyed, or (a Disposable) disposed.
    bool gone() const {
        if (!_object) return true;
        if constexpr (std::is_base_of_v<Disposable, T>) return _object->isDisposed();
        return false;
    }
    // Destroyed only: a disposed object that still keeps its own books.
    bool destroyed() const { return !_object; }
    T *operator->() const { return _object.data(); }
    T &operator*() const { return *_object; }

private:
    QPointer<T> _object;
};
