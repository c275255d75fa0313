#pragma once

#include <memory>

#include "platform/clock/IClock.h"

class SystemClock : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    static std::shared_ptr<IClock> shared() {
        static auto clock = std::make_shared<SystemClock>();
        return clock;
    }
};
