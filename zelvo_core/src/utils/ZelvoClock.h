#pragma once

#include <QDateTime>

#include <functional>

// The one source of "now". Tests pin it with ZelvoClock::Pin so that elapsed
// times, promotions and billing never depend on the wall clock.
class ZelvoClock {
public:
    static QDateTime now();
    static qint64 nowMs() { return now().toMSecsSinceEpoch(); }

    using Source = std::function<QDateTime()>;
    static void setSource(Source source);
    static void reset();

    // Pins the clock for the lifetime of the object.
    class Pin {
    public:
        explicit Pin(const QDateTime &at);
        explicit Pin(Source source);
        ~Pin();
        Pin(const Pin &) = delete;
        Pin &operator=(const Pin &) = delete;
    };
};
