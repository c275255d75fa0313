/*
 * Verifies that a monitor's work area, as KWin or Sway reports it in its own pixels, is turned
 * into Qt's coordinates for the monitor's Qt geometry and device pixel ratio. A monitor the report
 * leaves out, or an empty report, gives no area.
 */
#include <gtest/gtest.h>

#include "core/WorkArea.h"

using Screen = KWinWorkArea::Screen;

TEST(WorkAreaFromCompositor, KWinsAreaInQtsCoordinates) {
    const std::vector<Screen> two{{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 756)},
                                  {QRect(1280, 0, 1366, 768), QRect(1280, 44, 1366, 724)}};
    // In the Qt-alone case KWin's pixels are halved, so the area (0, 88, 2560, 1512) becomes (0,
    // 44, 1280, 756); in the dock case a panel from y 750 to 800 overlaps the area's bottom edge
    // and cuts the first monitor's 756 rows to 750.
    struct Case {
        const char* name;
        QRect geometry;  // Qt's, of the monitor asked about
        qreal ratio;
        std::vector<Screen> screens;
        std::optional<QRect> expected;
        std::vector<QRect> docks = {};
    } cases[] = {
        {"first monitor, panel at the bottom", QRect(0, 0, 1280, 800), 1, two, QRect(0, 0, 1280, 756)},
        {"second monitor, panel at the top", QRect(1280, 0, 1366, 768), 1, two, QRect(1280, 44, 1366, 724)},
        // KWin at scale 2 with X11 clients scaling themselves: its logical 1280 are the
        // X server's 2560 pixels, which Qt at scale 2 makes 1280 again.
        {"KWin and Qt at scale 2", QRect(0, 0, 1280, 800), 2,
         {{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 756)}}, QRect(0, 0, 1280, 756)},
        // KWin at scale 1 on a 2560x1600 monitor, Qt told to scale by 2.
        {"Qt alone at scale 2", QRect(0, 0, 1280, 800), 2,
         {{QRect(0, 0, 2560, 1600), QRect(0, 88, 2560, 1512)}}, QRect(0, 44, 1280, 756)},
        {"a floating panel above KWin's area", QRect(0, 0, 1280, 800), 1, two, QRect(0, 0, 1280, 750),
         {QRect(8, 750, 1264, 50)}},
        {"a monitor KWin did not report", QRect(2646, 0, 800, 600), 1, two, std::nullopt},
        {"no report yet", QRect(0, 0, 1280, 800), 1, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkArea::fromCompositor(c.geometry, c.ratio, c.screens, c.docks), c.expected);
    }
}

TEST(WorkAreaFromSway, TheFreeAreaOfTheMonitorInQtsCoordinates) {
    // Sway's free area of each output, in its own pixels.
    const std::vector<QRect> areas{QRect(0, 23, 1280, 777), QRect(1280, 0, 1920, 1050)};
    // At scale 2 the second output keeps Qt's origin at x 1280 while Sway's sizes are halved, so
    // 1920 by 1050 becomes 960 by 525.
    struct Case {
        const char* name;
        QRect geometry;
        qreal ratio;
        std::optional<QRect> expected;
    } cases[] = {
        {"bar at the top of the first output", QRect(0, 0, 1280, 800), 1, QRect(0, 23, 1280, 777)},
        {"bar at the bottom of the second", QRect(1280, 0, 1920, 1080), 1, QRect(1280, 0, 1920, 1050)},
        {"Qt at scale 2 on the second", QRect(1280, 0, 960, 540), 2, QRect(1280, 0, 960, 525)},
        {"an output Sway did not report", QRect(3200, 0, 800, 600), 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkArea::fromSway(c.geometry, c.ratio, areas), c.expected);
    }
}
