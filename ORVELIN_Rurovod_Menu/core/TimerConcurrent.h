#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/DispatchSourceTimer.h"

class ITimerConcurrent {
public:
    virtual ~ITimerConcurrent() = default;
    // Replaces any running timer; fires the handler on the timer's queue first after
    // deadline seconds, then every repeating seconds.
    virtual void start(int repeating, int deadline, std::function<void()> handler) = 0;
    virtual void stop() = 0;
};

// A repeating timer on a queue of its own, labelled "com.orvelin.timer." + a UUID.
class TimerConcurrent : public ITimerConcurrent, public std::enable_shared_from_this<TimerConcurrent> {
public:
    TimerConcurrent();
    ~TimerConcurrent() override;

    void start(int repeating, int deadline, std::function<void()> handler) override;
    void stop() override;

    const std::string& queueLabel() const { return queue_->label(); }
    // Names the queue's thread after the timer's user, e.g. "sampler.cpu".
    void nameThread(const std::string& role) { queue_->setThreadName(role); }

private:
    std::shared_ptr<dispatch::DispatchQueue> queue_;
    std::shared_ptr<dispatch::DispatchSourceTimer> timer_;
    int deadlineInterval_ = 0;
    std::shared_ptr<std::function<void()>> eventHandler_;
};
