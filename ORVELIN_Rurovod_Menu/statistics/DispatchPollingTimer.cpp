#include "statistics/DispatchPollingTimer.h"

DispatchPollingTimer::DispatchPollingTimer(const std::string& label)
    : queue_(std::make_shared<dispatch::DispatchQueue>(label, "browser.timer")),
      source_(dispatch::DispatchSourceTimer::make(queue_)) {}

// A check that stops its own polling drops the timer, and with it the queue, from inside
// one of the queue's items: the queue allows that.
DispatchPollingTimer::~DispatchPollingTimer() { source_->cancel(); }

void DispatchPollingTimer::schedule(std::chrono::milliseconds deadline, std::chrono::milliseconds interval,
                                    std::chrono::milliseconds leeway, std::function<void()> handler) {
    source_->setEventHandler(std::move(handler));
    source_->schedule(dispatch::Clock::now() + deadline, interval, leeway);
    source_->resume();
}

void DispatchPollingTimer::cancel() { source_->cancel(); }
