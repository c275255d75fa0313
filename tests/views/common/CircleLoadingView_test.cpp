/*
 * Tests two indicators. For CircleLoadingView they check its stroke width and eased rotation as
 * static functions, that it ticks only while shown and not fully transparent, and which pixels its
 * rendered track and arc cover. For ActivityIndicatorView they check that it ticks only while
 * shown and not transparent.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "support/RenderSupport.h"
#include "views/Color.h"
#include "views/common/ActivityIndicatorView.h"
#include "views/common/CircleLoadingView.h"

using namespace rendersupport;

namespace {

// The width is the size divided by eight (160 gives 20, 16 gives 2), with a floor of 2 for smaller
// sizes, zero included.
TEST(CircleLoadingView, StrokesAreAnEighthOfTheWidthAndNeverUnderTwo) {
    EXPECT_EQ(CircleLoadingView::strokeWidth(160), 20);
    EXPECT_EQ(CircleLoadingView::strokeWidth(16), 2);
    EXPECT_EQ(CircleLoadingView::strokeWidth(10), 2);
    EXPECT_EQ(CircleLoadingView::strokeWidth(0), 2);
}

// Rotation takes elapsed seconds and the turn's duration: half the duration (0.9 of 1.8) gives pi,
// half a turn, and 2.7 gives pi again.
TEST(CircleLoadingView, OneTurnPerDurationEasingInAndOut) {
    EXPECT_DOUBLE_EQ(CircleLoadingView::rotation(0, 1.8), 0);
    EXPECT_NEAR(CircleLoadingView::rotation(0.9, 1.8), std::numbers::pi, 1e-9);
    EXPECT_NEAR(CircleLoadingView::rotation(1.8 + 0.9, 1.8), std::numbers::pi, 1e-9);  // repeats
    // Slow at the start of each turn: a tenth of the time is far less than a tenth of the turn.
    EXPECT_LT(CircleLoadingView::rotation(0.18, 1.8), 0.2 * std::numbers::pi / 10 * 10 * 0.1);
}

TEST(CircleLoadingView, TurnsOnlyOnScreenAndWhileVisible) {
    CircleLoadingView ring(false, 1.8);
    ring.resize(160, 160);
    EXPECT_FALSE(ring.isAnimationEnabled());
    EXPECT_FALSE(ring.isTicking());
    ring.show();
    EXPECT_TRUE(ring.isAnimationEnabled());
    EXPECT_TRUE(ring.isTicking());
    // Ticking stops at opacity 0 and resumes at 1, so the timer follows the opacity as well as
    // visibility.
    ring.setOpacity(0, false);
    EXPECT_FALSE(ring.isTicking());
    ring.setOpacity(1, false);
    EXPECT_TRUE(ring.isTicking());
    ring.hide();
    EXPECT_FALSE(ring.isTicking());
}

TEST(CircleLoadingView, DrawsTrackAndArcWithinItsFrame) {
    CircleLoadingView ring(false, 1.8);
    ring.resize(160, 160);
    QImage image = render(ring);
    // Track at the left of the circle (radius 64 about the centre), arc near three o'clock.
    EXPECT_TRUE(near(image.pixelColor(80 - 64, 80), Palette::qcolor(Palette::track), 20));
    EXPECT_TRUE(near(image.pixelColor(80 + 64, 80 - 12), Palette::qcolor(Palette::accent), 20));
    // The centre lies inside the ring's hole, so nothing is drawn there.
    EXPECT_EQ(image.pixelColor(80, 80).alpha(), 0);
    ring.setOpacity(0, false);
    EXPECT_EQ(countOpaque(render(ring), QRect(0, 0, 160, 160)), 0);
}

TEST(ActivityIndicatorView, TicksOnlyOnScreenAndNotTransparent) {
    ActivityIndicatorView spinner(0.5);
    EXPECT_FALSE(spinner.isTicking());
    spinner.show();
    EXPECT_TRUE(spinner.isTicking());
    spinner.setOpacity(0);
    EXPECT_FALSE(spinner.isTicking());
}

}  // namespace
