#pragma once

#include <chrono>
#include <optional>

// Which clicks on the status item are acted on. Any program of the session may call the
// item's Activate, as often as it likes, and every click acted on builds a popover: a call
// that comes sooner than kMinimumInterval after the one before it (acted on or not) is
// faster than a person clicks and is dropped. A burst so acts once, at its start, however
// long it lasts, and costs next to nothing after that; clicks at a person's pace all act.
class ClickPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMinimumInterval{100};

    // Whether the click at `now` is acted on.
    bool admit(Clock::time_point now);

private:
    std::optional<Clock::time_point> last_;
};
