#pragma once

#include <chrono>

// The clock of the usage observers. Monotonic, so a wall-clock jump never makes a span
// negative; spans are differences of its readings.
class IClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IClock() = default;
    virtual TimePoint now() const = 0;
};

inline double secondsBetween(IClock::TimePoint from, IClock::TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}
