#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClickPace.h"

using namespace std::chrono_literals;

TEST(ClickPace, ActsAtAPersonsPaceAndOncePerBurst) {
    struct Case {
        std::string name;
        std::vector<int> clicksAtMs;
        std::vector<int> actedAtMs;
    };
    auto every = [](int from, int to, int step) {
        std::vector<int> times;
        for (int t = from; t < to; t += step) times.push_back(t);
        return times;
    };
    const std::vector<Case> cases{
        {"one click", {0}, {0}},
        {"a person's double click", {0, 180}, {0, 180}},
        {"open, then close a second later", {0, 1000}, {0, 1000}},
        {"a second call at once", {0, 0}, {0}},
        {"just inside the interval", {0, 99}, {0}},
        {"at the interval", {0, 100}, {0, 100}},
        {"a burst of a thousand within 50 ms", every(0, 50, 1), {0}},
        // Measured from the call before, acted on or not: a flood that goes on acts once.
        {"a flood lasting 350 ms", every(0, 350, 1), {0}},
        {"calls 90 ms apart for a second", every(0, 1000, 90), {0}},
        {"a call 150 ms after a burst began, 60 ms after its last call", {0, 30, 60, 90, 150}, {0}},
        {"a burst, then a person's click", [] {
             std::vector<int> times;
             for (int t = 0; t < 20; ++t) times.push_back(t);
             times.push_back(400);
             return times;
         }(),
         {0, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickPace pace;
        const ClickPace::Clock::time_point start{std::chrono::hours(1000)};
        std::vector<int> acted;
        for (int at : c.clicksAtMs)
            if (pace.admit(start + std::chrono::milliseconds(at))) acted.push_back(at);
        EXPECT_EQ(acted, c.actedAtMs);
    }
}
