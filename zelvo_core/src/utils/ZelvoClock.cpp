/*
 * Reads the time from a replaceable process-wide function, or from the system clock while that
 * function is empty.
 */
#include "ZelvoClock.h"

namespace {
ZelvoClock::Source &source() {
    static ZelvoClock::Source s;
    return s;
}
} // namespace

QDateTime ZelvoClock::now() {
    if (source()) return source()();
    return QDateTime::currentDateTime();
}

void ZelvoClock::setSource(Source s) { source() = std::move(s); }

void ZelvoClock::reset() { source() = nullptr; }

ZelvoClock::Pin::Pin(const QDateTime &at) {
    setSource([at] { return at; });
}

ZelvoClock::Pin::Pin(Source s) { setSource(std::move(s)); }

// Goes back to the system clock, not to an enclosing pin's source.
ZelvoClock::Pin::~Pin() { reset(); }
