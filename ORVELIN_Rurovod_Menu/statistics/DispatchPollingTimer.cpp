#include "statistics/DispatchPollingTimer.h"

#include <thread>

DispatchPollingTimer::DispatchPollingTimer(const std::string& label)
    : queue_(std::make_shared<dispatch::DispatchQueue>(label)), source_(dispatch::DispatchSourceTimer::make(queue_)) {}

DispatchPollingTimer::~DispatchPollingTimer() {
    source_->cancel();
    if (!queue_->isCurrent()) return;
    // A check that stops its own polling drops the timer on the timer's queue. The queue
    // must not be destroyed from its own worker, so another thread lets go of it once the
    // running item is done.
    std::thread([source = std::move(source_), queue = std::move(queue_)]() mutable {
        source.reset();
        queue->sync([] {});
        queue.reset();
    }).detach();
}

void DispatchPollingTimer::schedule(std::chrono::milliseconds deadline, std::chrono::milliseconds interval,
                                    std::chrono::milliseconds leeway, std::function<void()> handler) {
    source_->setEventHandler(std::move(handler));
    source_->schedule(dispatch::Clock::now() + deadline, interval, leeway);
    source_->resume();
}

void DispatchPollingTimer::cancel() { source_->cancel(); }
