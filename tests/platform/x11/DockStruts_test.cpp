/*
 * Checks x11::workAreaOf on two monitors of one X screen. The function is given a monitor's
 * rectangle, the screen size, the dock struts and the dock windows' rectangles. Struts count from
 * the screen's edges, over a start-to-end range along that edge. The cases show how a strut cuts a
 * monitor it reaches into, and when a known dock rectangle places the panel instead.
 */
#include <gtest/gtest.h>

#include "platform/x11/DockStruts.h"

// Two monitors side by side on one X screen of 2646 x 800: a 1280 x 800 one and, right of
// it, a 1366 x 768 one that does not reach the screen's bottom.
TEST(DockStruts, WorkAreaOfEachMonitor) {
    using x11::Strut;
    const QSize screen(2646, 800);
    const QRect first(0, 0, 1280, 800), second(1280, 0, 1366, 768);
    // Builds a bottom strut of the given depth over columns from..to, both ends included.
    auto bottom = [](std::uint32_t depth, std::uint32_t from, std::uint32_t to) {
        Strut s;
        s.bottom = depth, s.bottomStartX = from, s.bottomEndX = to;
        return s;
    };
    Strut leftPanel;
    // The range 0..799 covers the screen's full height.
    leftPanel.left = 48, leftPanel.leftStartY = 0, leftPanel.leftEndY = 799;
    Strut topBar;
    // The range 0..2645 covers the width of both monitors.
    topBar.top = 30, topBar.topStartX = 0, topBar.topEndX = 2645;
    Strut rightOfSecond;  // counted from the screen's right edge, which is the second's
    rightOfSecond.right = 40, rightOfSecond.rightStartY = 0, rightOfSecond.rightEndY = 767;
    // Worked numbers: depth 65 from the screen bottom 800 reaches y 735, giving the second a
    // height of 735. The left panel leaves the first 1280 - 48 = 1232 wide. The top bar leaves
    // heights of 770 and 738. The right strut ends at 2646 - 40 = 2606, giving the second a width
    // of 1326. A depth of 900 exceeds the screen's 800.
    struct Case {
        const char* name;
        std::vector<Strut> struts;
        std::vector<QRect> docks;
        QRect firstArea, secondArea;
    } cases[] = {
        {"no docks", {}, {}, first, second},
        {"bottom panel of the second, strut from the screen's bottom", {bottom(65, 1280, 2645)}, {}, first,
         QRect(1280, 0, 1366, 735)},
        {"bottom panel of the second, strut from the monitor's bottom, the panel where it is",
         {bottom(33, 1280, 2645)}, {QRect(1280, 735, 1366, 33)}, first, QRect(1280, 0, 1366, 735)},
        {"bottom panel of the first leaves the second whole", {bottom(32, 0, 1279)}, {QRect(0, 768, 1280, 32)},
         QRect(0, 0, 1280, 768), second},
        {"left panel of the first", {leftPanel}, {}, QRect(48, 0, 1232, 800), second},
        {"top bar across both", {topBar}, {}, QRect(0, 30, 1280, 770), QRect(1280, 30, 1366, 738)},
        {"right panel of the second", {rightOfSecond}, {}, first, QRect(1280, 0, 1326, 768)},
        {"a strut deeper than the monitor passes through it", {bottom(900, 0, 2645)}, {}, first, second},
        {"a range that ends before it starts is nothing", {bottom(65, 2645, 1280)}, {}, first, second},
    };
    for (const auto& c : cases) {
        // Both monitors are checked against the same struts and docks in every case.
        EXPECT_EQ(x11::workAreaOf(first, screen, c.struts, c.docks), c.firstArea) << c.name << ": first";
        EXPECT_EQ(x11::workAreaOf(second, screen, c.struts, c.docks), c.secondArea) << c.name << ": second";
    }
}
