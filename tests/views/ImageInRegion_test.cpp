#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTest>
#include <functional>
#include <memory>

#include "views/Color.h"
#include "views/charts/LineChartView.h"
#include "views/charts/LoadGraphView.h"
#include "views/details/DetailsCardBackground.h"
#include "views/details/DetailsFrameView.h"

namespace {

// The times this thread gave up the processor of its own accord: each wait on a lock or
// a semaphore that was not free.
long voluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// A glide's frame repaints 8-px bands between the old and the new line across a chart;
// what lies under them (the panel's gradient, a card's white, the grid) is laid on from
// images kept per size. Qt hands a blend of 96 spans or more under such a clip to its
// pool of threads and waits for them; laid on in pieces of fewer rows, no repaint waits.
TEST(ImageInRegion, RepaintsOfManyBandsDoNotWaitForOtherThreads) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"the details panel's gradient", [] { return std::make_unique<DetailsFrameView>(300, QStringLiteral("CPU")); }},
        {"a card's rounded white", [] { return std::make_unique<DetailsCardBackground>(8); }},
        {"a chart's grid", [] {
             auto chart = std::make_unique<LineChartView>();
             chart->setData(LoadGraphView::makeChartData(std::vector<double>(30, 0), Palette::qcolor(Palette::accent), true));
             return std::unique_ptr<QWidget>(std::move(chart));
         }},
    };
    QRegion bands;
    for (int x = 0; x < 260; x += 8) bands += QRect(x, 20 + (x / 8) % 5 * 9, 8, 110);
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> widget = c.make();
        widget->setFixedSize(300, 264);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get())) << c.name;
        widget->repaint(bands);  // the kept image made
        const long before = voluntarySwitches();
        for (int frame = 0; frame < 20; ++frame) widget->repaint(bands);
        EXPECT_LE(voluntarySwitches() - before, 2) << c.name << ": 20 repaints";
    }
}

}  // namespace
