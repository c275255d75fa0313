#pragma once

#include <functional>

#include "core/TimerConcurrent.h"

// A timer whose ticks the test fires by hand, on the test's thread.
class ManualTimer : public ITimerConcurrent {
public:
    void start(int repeating, int deadline, std::function<void()> handler) override {
        this->repeating = repeating;
        this->deadline = deadline;
        this->handler = std::move(handler);
        ++starts;
    }
    void stop() override { ++stops; }
    void fire() const { handler(); }
    // Lets the sampler go: its handler holds it, as the real timer's does.
    void release() { handler = nullptr; }

    int repeating = -1, deadline = -1, starts = 0, stops = 0;
    std::function<void()> handler;
};
