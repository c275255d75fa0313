#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"

namespace dispatch {

// A repeating timer source on a queue. Firings never overlap: the handler runs on the
// serial queue, and a firing that fell due while it ran is merged into the next one.
// The leeway lets timers share wake-ups: a firing due later than now is deferred to the
// next point of a grid common to all timers, whose step is the leeway (at most half the
// interval), so timers due within one step of the grid wake together. The schedule
// itself keeps its deadline and interval; a deadline already passed fires at once.
class DispatchSourceTimer : public std::enable_shared_from_this<DispatchSourceTimer> {
public:
    static std::shared_ptr<DispatchSourceTimer> make(std::shared_ptr<DispatchQueue> queue);

    void setEventHandler(std::function<void()> handler);
    void schedule(Clock::time_point deadline, std::chrono::milliseconds interval, std::chrono::milliseconds leeway);
    void resume();
    void cancel();
    bool isCancelled() const;

    // The grid point a firing due at `due` is deferred to: the first multiple of `step`
    // on the clock at or after it (unchanged for a step of zero).
    static Clock::time_point coalesced(Clock::time_point due, std::chrono::milliseconds step);

private:
    explicit DispatchSourceTimer(std::shared_ptr<DispatchQueue> queue) : queue_(std::move(queue)) {}
    void arm(Clock::time_point due);
    void fire(std::uint64_t generation);

    std::shared_ptr<DispatchQueue> queue_;
    mutable std::mutex mutex_;
    std::function<void()> handler_;
    Clock::time_point next_{};
    std::chrono::milliseconds interval_{0};
    std::chrono::milliseconds leeway_{0};
    bool resumed_ = false;
    bool cancelled_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace dispatch
