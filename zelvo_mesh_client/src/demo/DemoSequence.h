#pragma once

// The running number of the demo's tickets, voids and payment references.
// It restarts at 107 whenever the demo restaurant is built, so the first
// numbers follow the six tickets (#101 to #106) already in the kitchen.
// Operations differ in whether they use the number before or after the step:
// the kitchen send and the void notice take the current number and move on;
// the payment moves on first and uses the new number.
class DemoSequence {
public:
    static constexpr int kFirst = 107;

    constexpr DemoSequence() = default;
    constexpr explicit DemoSequence(int next)
        : _next(next) {}

    // The number the next take-then-increment would hand out.
    constexpr int current() const { return _next; }

    // Hands out the current number, then steps past it.
    constexpr int takeThenIncrement() { return _next++; }
    // Steps first, then hands out the new number.
    constexpr int incrementThenTake() { return ++_next; }

    constexpr void reset() { _next = kFirst; }

    friend constexpr bool operator==(const DemoSequence &, const DemoSequence &) = default;

private:
    int _next = kFirst;
};
