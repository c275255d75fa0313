#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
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
                          Case{"ten and a bit", 10.2, 20}, Case{"across the chart", 150, 62},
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

// A main thread kept busy in slices of 0-15 ms, as on a loaded machine, makes frames come
// late. A late frame is not followed at once by the next one: drawn frames stay a display
// frame apart and each moves the drawing half a pixel or more, while the progress still
// follows the clock.
TEST(ChartGlide, LateFramesAreNotFollowedByFramesThatMoveLessThanHalfAPixel) {
    const double travel = 300;  // device pixels: the most frames
    struct Frame {
        qint64 at;
        double progress;
    };
    std::vector<Frame> drawn;
    QElapsedTimer clock;
    ChartGlide glide([&](double progress) { drawn.push_back({clock.elapsed(), progress}); });
    int slice = 0;
    QTimer busy;
    busy.setInterval(0);
    QObject::connect(&busy, &QTimer::timeout, [&] {
        QElapsedTimer spent;
        spent.start();
        const int ms = (slice++ * 7) % 16;
        while (spent.elapsed() < ms) {
        }
    });
    busy.start();
    clock.start();
    glide.start(1000, travel);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !glide.isRunning(); }, 10000));
    busy.stop();
    ASSERT_GT(drawn.size(), 10u);
    EXPECT_EQ(drawn.back().progress, 1.0);
    const int displayFrame = ChartGlide::displayFrameMilliseconds();
    int close = 0, small = 0;
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        // The frame that ends the glide lands where it goes, however near.
        if (drawn[i].progress == 1.0) continue;
        if (drawn[i].at - drawn[i - 1].at < displayFrame - 1) ++close;
        if ((drawn[i].progress - drawn[i - 1].progress) * travel < ChartGlide::kPixelsPerFrame) ++small;
        // Linear: the progress is the share of the second that has passed.
        EXPECT_NEAR(drawn[i].progress, drawn[i].at / 1000.0, 0.004) << "frame " << i;
    }
    EXPECT_EQ(close, 0) << "frames less than a display frame after the one before";
    EXPECT_EQ(small, 0) << "frames that moved less than half a pixel";
}
