/*
 * Runs each firing as a delayed item on the serial queue, tagged with the generation current when
 * it was armed; schedule and cancel bump the generation, so items already queued do nothing when
 * they run. make puts every source behind a shared_ptr, which arm needs for weak_from_this. resume
 * arms the first firing. fire runs the handler, then moves next_ forward by whole intervals past
 * now and arms again.
 */
#include "platform/dispatch/DispatchSourceTimer.h"

#include <algorithm>

namespace dispatch {

std::shared_ptr<DispatchSourceTimer> DispatchSourceTimer::make(std::shared_ptr<DispatchQueue> queue) {
    return std::shared_ptr<DispatchSourceTimer>(new DispatchSourceTimer(std::move(queue)));
}

void DispatchSourceTimer::setEventHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void DispatchSourceTimer::schedule(Clock::time_point deadline, std::chrono::milliseconds interval,
                                   std::chrono::milliseconds leeway) {
    std::lock_guard lock(mutex_);
    next_ = deadline;
    interval_ = interval;
    leeway_ = leeway;
    // Makes a firing armed by an earlier schedule return without running.
    ++generation_;
    // Before resume this only stores the schedule; resume arms it.
    if (resumed_ && !cancelled_) arm(next_);
}

void DispatchSourceTimer::resume() {
    std::lock_guard lock(mutex_);
    // A second resume returns here, so it never queues a duplicate firing.
    if (resumed_ || cancelled_) return;
    resumed_ = true;
    arm(next_);
}

void DispatchSourceTimer::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    ++generation_;
    handler_ = nullptr;
}

bool DispatchSourceTimer::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

Clock::time_point DispatchSourceTimer::coalesced(Clock::time_point due, std::chrono::milliseconds step) {
    const auto grid = std::chrono::duration_cast<Clock::duration>(step);
    if (grid.count() <= 0) return due;
    const auto since = due.time_since_epoch();
    // Rounds up to the next grid point: due 2500 ms with a 1000 ms step gives 2 slots plus 1 for
    // the remainder, so 3000 ms; due 3000 ms stays at 3000 ms.
    const auto slots = since / grid + (since % grid != Clock::duration::zero() ? 1 : 0);
    return Clock::time_point(slots * grid);
}

// Called with mutex_ held. The queued item holds the source weakly, so a dropped
// source stops firing.
void DispatchSourceTimer::arm(Clock::time_point due) {
    std::weak_ptr<DispatchSourceTimer> weak = weak_from_this();
    auto generation = generation_;
    // A leeway larger than half the interval would change the period.
    const auto step = interval_.count() > 0 ? std::min(leeway_, interval_ / 2) : leeway_;
    // A deadline already passed is queued unchanged, so it runs at once.
    if (due > Clock::now()) due = coalesced(due, step);
    queue_->asyncAt(due, [weak, generation] {
        if (auto self = weak.lock()) self->fire(generation);
    });
}

void DispatchSourceTimer::fire(std::uint64_t generation) {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || generation != generation_) return;
        handler = handler_;
    }
    // The handler runs on a copy, without the lock, so it can call schedule or cancel on this
    // source without deadlocking.
    if (handler) handler();
    std::lock_guard lock(mutex_);
    // Checked again because the handler may have cancelled or rescheduled; a zero interval makes
    // the source fire once.
    if (cancelled_ || generation != generation_ || interval_.count() <= 0) return;
    auto now = Clock::now();
    // With next_ at 1000, an interval of 100 and now at 1350, next_ becomes 1400, so the missed
    // firings at 1100 to 1300 are merged into that one.
    do {
        next_ += interval_;
    } while (next_ <= now);
    arm(next_);
}

}  // namespace dispatch
