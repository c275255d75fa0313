/*
 * Runs a handler on this object's own dispatch queue: start replaces any running source with a new
 * scheduled one, and stop cancels and drops it.
 */
#include "core/TimerConcurrent.h"

#include <QUuid>

TimerConcurrent::TimerConcurrent()
    : queue_(std::make_shared<dispatch::DispatchQueue>(
          "com.orvelin.timer." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(),
          "timer")) {}

TimerConcurrent::~TimerConcurrent() { stop(); }

void TimerConcurrent::start(int repeating, int deadline, std::function<void()> handler) {
    if (timer_) stop();
    // A new shared copy expires the weak link held by any earlier source, so that source's late
    // callbacks run nothing.
    eventHandler_ = std::make_shared<std::function<void()>>(std::move(handler));
    deadlineInterval_ = deadline;
    timer_ = dispatch::DispatchSourceTimer::make(queue_);
    // The source holds the handler only through a weak link to the timer object's copy.
    std::weak_ptr<std::function<void()>> weakHandler = eventHandler_;
    timer_->setEventHandler([weakHandler] {
        if (auto handler = weakHandler.lock(); handler && *handler) (*handler)();
    });
    // E.g. start(5, 1, h) fires at about 1 s, 6 s and 11 s; the 300 ms is passed as the schedule's
    // third value.
    timer_->schedule(dispatch::Clock::now() + std::chrono::seconds(deadline), std::chrono::seconds(repeating),
                     std::chrono::milliseconds(300));
    timer_->resume();
}

void TimerConcurrent::stop() {
    if (!timer_) return;
    timer_->cancel();
    timer_.reset();
}
