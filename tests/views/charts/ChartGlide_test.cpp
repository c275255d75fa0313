#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <limits>
#include <vector>

#include "support/TestSupport.h"
#include "views/charts/ChartGlide.h"

TEST(ChartGlide, AFrameForEveryHalfPixelOfTravelAtMostOnePerDisplayFrame) {
    struct Case {
        const char* name;
        double travel;
        int frames;
    };
    for (const Case& c : {Case{"still", 0, 1}, Case{"a third of a pixel", 0.3, 1}, Case{"two pixels", 2, 4},
                          Case{"ten and a bit", 10.2, 21}, Case{"across the chart", 150, 62},
                          Case{"unknown", std::numeric_limits<double>::infinity(), 62},
                          Case{"not a number", std::numeric_limits<double>::quiet_NaN(), 62}}) {
        EXPECT_EQ(ChartGlide::frames(1000, c.travel), c.frames) << c.name;
    }
}

TEST(ChartGlide, ProgressFollowsTheClockAndEndsAtOneThenNothingTicks) {
    std::vector<double> steps;
    ChartGlide glide([&](double progress) { steps.push_back(progress); });
    QElapsedTimer clock;
    clock.start();
    glide.start(300, 2);  // four frames
    ASSERT_TRUE(testsupport::waitUntil([&] { return !glide.isRunning(); }, 10000));
    ASSERT_FALSE(steps.empty());
    EXPECT_LE(steps.size(), 4u) << "a late frame is skipped, never added";
    EXPECT_EQ(steps.back(), 1.0);
    EXPECT_GE(clock.elapsed(), 300);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
    const auto count = steps.size();
    testsupport::spinEventLoop(200);
    EXPECT_EQ(steps.size(), count);
}
