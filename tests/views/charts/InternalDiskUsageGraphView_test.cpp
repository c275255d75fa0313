/*
 * Tests the internal-disk usage panel against a fake view model whose fields the test sets and
 * whose onAppear and onDisappear calls it counts. The panel reads the model when shown and after
 * each sendChange. It is checked through its accessors: the loading ring and scanning text, the
 * doughnut data and chart, the centre total, the legend rows and the details link. Each change is
 * pushed with sendChange, then a short event-loop spin lets the panel rebuild before the checks.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "DoughnutHole.h"
#include "support/TestSupport.h"
#include "viewmodels/IInternalDiskUsageGraphViewModel.h"
#include "views/charts/DiskSpaceUsageItemView.h"
#include "views/charts/DoughnutChartView.h"
#include "views/charts/DoughnutPanelView.h"
#include "views/charts/DoughnutTotalView.h"
#include "views/charts/InternalDiskUsageGraphView.h"
#include "views/common/ActivityIndicatorView.h"
#include "views/common/CircleLoadingView.h"
#include "views/common/TextView.h"

namespace {

using Type = InternalDiskUsageType;

// A view model whose state the test sets; it counts the panel's calls.
class FakeDiskUsageViewModel : public IInternalDiskUsageGraphViewModel {
public:
    // Fixed at 100; only the total varies between tests.
    double avaliableSpace() const override { return 100; }
    double totalSpace() const override { return total; }
    // Returns a copy of items, so a test can replace items between changes.
    std::vector<ITEM> fileSpaceItems() const override { return items; }
    bool isLoading() const override { return loading; }
    bool isUpdating() const override { return updating; }
    void onAppear() override { ++appears; }
    void onDisappear() override { ++disappears; }

    std::vector<ITEM> items;
    bool loading = false;
    bool updating = false;
    int appears = 0;
    int disappears = 0;
    // 500 matches the breakdown's parts: 2 + 3 + 395 + 100.
    double total = 500;
};

// The items come in an order the legend must change: applications, documents with an empty size
// text, a large other slice, and available.
std::vector<DiskFileSpaceUsageItem> breakdown() {
    return {{"A", Type::applications, 2, "2.1 GB"}, {"B", Type::documents, 3, ""},
            {"C", Type::other, 395, "395.00 GB"}, {"D", Type::available, 100, "100.00"}};
}


// onAppear must follow each show and onDisappear each hide. Destroying a window that is still
// shown must add exactly one more onDisappear, giving 2 and 2. A panel hidden before its
// destruction must not be told to disappear twice.
TEST(InternalDiskUsageGraphView, AppearsOnEveryShowingAndDisappearsExactlyOnce) {
    auto vm = std::make_shared<FakeDiskUsageViewModel>();
    {
        QWidget window;
        auto* panel = new InternalDiskUsageGraphView(vm);
        (new QVBoxLayout(&window))->addWidget(panel);
        EXPECT_EQ(vm->appears, 0);
        window.show();
        EXPECT_EQ(vm->appears, 1);
        window.hide();  // the popover window goes away
        EXPECT_EQ(vm->disappears, 1);
        window.show();
        EXPECT_EQ(vm->appears, 2);
        // The window is destroyed while still on screen, without a hide first.
    }
    EXPECT_EQ(vm->appears, 2);
    EXPECT_EQ(vm->disappears, 2);

    auto hidden = std::make_shared<FakeDiskUsageViewModel>();
    {
        // Here the panel is its own top-level window.
        InternalDiskUsageGraphView panel(hidden);
        panel.show();
        panel.hide();
    }
    EXPECT_EQ(hidden->appears, 1);
    EXPECT_EQ(hidden->disappears, 1);
}

// While loading, only the turning ring and the scanning text are visible. There is no data, chart,
// legend or link, and the update indicator is hidden.
TEST(InternalDiskUsageGraphView, LoadingShowsTheTurningRingAndNothingOfABreakdown) {
    auto vm = std::make_shared<FakeDiskUsageViewModel>();
    vm->loading = true;
    InternalDiskUsageGraphView panel(vm);
    panel.resize(280, 400);
    panel.show();
    EXPECT_EQ(panel.loadingRing()->opacity(), 1);
    EXPECT_TRUE(panel.loadingRing()->isTicking());
    EXPECT_EQ(panel.scanningText()->opacity(), 1);
    EXPECT_EQ(panel.total()->opacity(), 0);
    EXPECT_FALSE(panel.data().has_value());
    EXPECT_EQ(panel.panel()->chart(), nullptr);
    EXPECT_TRUE(panel.legendRows().empty());
    EXPECT_FALSE(panel.detailsLink()->isVisible());
    EXPECT_EQ(panel.updateIndicator()->opacity(), 0);

    // The scan's result arrives: the breakdown appears and the ring fades out and stops.
    vm->items = breakdown();
    vm->loading = false;
    // Tells the panel to read the model again; the 20 ms spin lets it rebuild.
    vm->sendChange();
    testsupport::spinEventLoop(20);
    ASSERT_TRUE(panel.data().has_value());
    EXPECT_EQ(panel.data()->segments.size(), 4u);
    EXPECT_EQ(panel.total()->opacity(), 1);
    // The fake's total of 500, shown with two decimals.
    EXPECT_EQ(panel.total()->total(), QStringLiteral("500.00"));
    EXPECT_TRUE(panel.detailsLink()->isVisible());
    // The ring fades rather than vanishing at once, so its opacity is polled for up to 2 s. It
    // must stop ticking once faded.
    EXPECT_TRUE(testsupport::waitUntil([&] { return panel.loadingRing()->opacity() == 0; }, 2000));
    EXPECT_FALSE(panel.loadingRing()->isTicking());
}

// The legend lists the items by descending value without the available one, with other placed
// last. The doughnut keeps all four segments, available included.
TEST(InternalDiskUsageGraphView, LegendIsSortedWithoutAvailableAndOtherLast) {
    auto vm = std::make_shared<FakeDiskUsageViewModel>();
    vm->items = breakdown();
    vm->updating = true;
    InternalDiskUsageGraphView panel(vm);
    panel.resize(280, 400);
    panel.show();
    // With updating true the update indicator is fully shown; it drops to 0 once updating turns
    // false.
    EXPECT_EQ(panel.updateIndicator()->opacity(), 1);
    auto rows = panel.legendRows();
    ASSERT_EQ(rows.size(), 3u);
    // documents (3) before applications (2); other last although largest.
    EXPECT_EQ(rows[0]->size()->text(), QString());
    EXPECT_EQ(rows[0]->spinner()->opacity(), 1);  // empty size text: the spinner stands in
    EXPECT_EQ(rows[0]->size()->opacity(), 0);
    EXPECT_EQ(rows[1]->size()->text(), QStringLiteral("2.1 GB"));
    EXPECT_EQ(rows[1]->spinner()->opacity(), 0);
    EXPECT_EQ(rows[2]->size()->text(), QStringLiteral("395.00 GB"));

    // The available slice is an empty (transparent) part of the ring.
    const auto& segments = panel.data()->segments;
    EXPECT_EQ(segments.back().color.alpha(), 0);
    EXPECT_EQ(segments.back().value, 100);

    // The same list again rebuilds nothing; a new one replaces the doughnut's data.
    auto* chart = panel.panel()->chart();
    vm->updating = false;
    vm->sendChange();
    testsupport::spinEventLoop(20);
    EXPECT_EQ(panel.updateIndicator()->opacity(), 0);
    // Three items: a video slice, an other slice below zero, and available.
    vm->items = {{"E", Type::videos, 7, "7 GB"}, {"F", Type::other, -5, "-5.00 GB"}, {"G", Type::available, 10, "10.00"}};
    vm->sendChange();
    testsupport::spinEventLoop(20);
    EXPECT_EQ(panel.panel()->chart(), chart);
    EXPECT_EQ(panel.data()->segments.size(), 3u);
    // Two rows: available is left out of the legend.
    EXPECT_EQ(panel.legendRows().size(), 2u);
    // The negative other slice counts as nothing: videos take the whole coloured ring.
    auto shares = DoughnutChartView::fractions(panel.data()->segments);
    // 7 / (7 + 0 + 10): the negative -5 adds nothing to the sum, and available's 10 is the
    // transparent rest.
    EXPECT_NEAR(shares[0], 7.0 / 17, 1e-9);
    EXPECT_EQ(shares[1], 0);
}

// The centre total's ink stays inside the ring's hole for disks up to 100 TB; a total
// that fits at full size is not shrunk.
TEST(InternalDiskUsageGraphView, CentreTotalFitsTheHoleUpTo100Terabytes) {
    struct Case {
        double gigabytes;
        bool fullSize;
    } cases[] = {{8, true}, {499.96, false}, {1862.89, false}, {15999.98, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gigabytes);
        auto vm = std::make_shared<FakeDiskUsageViewModel>();
        vm->total = c.gigabytes;
        vm->items = breakdown();
        InternalDiskUsageGraphView panel(vm);
        panel.resize(280, 400);
        panel.show();
        // A short spin lets the chart and total be laid out before their pixels are measured.
        testsupport::spinEventLoop(5);
        ASSERT_NE(panel.panel()->chart(), nullptr);
        // The farthest inked pixel of the total, measured from its centre, must lie within the
        // hole's radius.
        EXPECT_LE(doughnuthole::inkReach(*panel.total()), doughnuthole::holeRadius(*panel.panel()->chart()));
        const double full = doughnuthole::fullInkHeight(QString::fromStdString(vm->totalSpaceFormatted()));
        // The total may shrink to fit, but to no less than half its full ink height.
        EXPECT_GE(doughnuthole::inkHeight(*panel.total()), full / 2) << "shrunk below half its size";
        if (c.fullSize) {
            EXPECT_GE(doughnuthole::inkHeight(*panel.total()), full) << "shrunk though it fits";
        }
    }
}

}  // namespace

