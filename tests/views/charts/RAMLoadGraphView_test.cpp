#include <gtest/gtest.h>

#include <QTest>

#include "DoughnutHole.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"
#include "viewmodels/IRAMLoadGraphViewModel.h"
#include "views/Color.h"
#include "views/charts/DoughnutChartView.h"
#include "views/charts/DoughnutPanelView.h"
#include "views/charts/DoughnutTotalView.h"
#include "views/charts/RAMLoadGraphView.h"

namespace {

class FakeRAMViewModel : public IRAMLoadGraphViewModel {
public:
    ITEM ramLoadItem() const override { return item; }
    std::string totalMemory() const override { return total; }
    std::string appMemoryGbFormatted() const override { return "9.50 GB"; }
    std::string reservedMemoryGbFormatted() const override { return "2.25 GB"; }
    std::string compressedMemoryGbFormatted() const override { return "1.50 GB"; }
    ITEM item{QUuid::createUuid(), 9.5, 2.75, 1.5, 2.25, 16};
    std::string total = "16.00";
};

TEST(RAMLoadGraphView, SegmentsAreAppWiredCompressedAndAnEmptyRest) {
    RamLoadItem item(QUuid::createUuid(), 9.5, 2.75, 1.5, 2.25, 16);
    auto data = RAMLoadGraphView::makeChartData(item);
    ASSERT_EQ(data.segments.size(), 4u);
    EXPECT_EQ(data.segments[0].value, 9.5);
    EXPECT_EQ(data.segments[0].color, Palette::qcolor(Palette::appMemory));
    EXPECT_EQ(data.segments[1].value, 2.25);
    EXPECT_EQ(data.segments[1].color, Palette::qcolor(Palette::wiredMemory));
    EXPECT_EQ(data.segments[2].value, 1.5);
    EXPECT_EQ(data.segments[2].color, Palette::qcolor(Palette::compressedMemory));
    EXPECT_EQ(data.segments[3].value, 2.75);
    EXPECT_EQ(data.segments[3].color.alpha(), 0);
    EXPECT_EQ(data.strokeWidth, 30);
    EXPECT_EQ(data.animationMilliseconds, 1000);
}

TEST(RAMLoadGraphView, NoDoughnutBeforeOnScreenThenOneBuildPerNewItem) {
    auto vm = std::make_shared<FakeRAMViewModel>();
    RAMLoadGraphView view(vm);
    view.resize(280, 240);
    // The centre total is there from the start; the doughnut is not.
    EXPECT_EQ(view.total()->total(), QStringLiteral("16.00"));
    EXPECT_FALSE(view.data().has_value());
    EXPECT_EQ(view.panel()->chart(), nullptr);
    view.show();
    ASSERT_TRUE(view.data().has_value());
    EXPECT_EQ(view.dataBuilds(), 1);
    // Two samples with equal amounts still are two items.
    for (int i = 0; i < 2; ++i) {
        vm->item = RamLoadItem(QUuid::createUuid(), 9.5, 2.75, 1.5, 2.25, 16);
        vm->sendChange();
        EXPECT_TRUE(testsupport::waitUntil([&] { return view.dataBuilds() == 2 + i; }));
    }
    EXPECT_EQ(view.dataBuilds(), 3);
    // Before the first sample all amounts are 0: an empty ring.
    vm->item = RamLoadItem(QUuid::createUuid(), 0, 0, 0, 0, 0);
    vm->sendChange();
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.dataBuilds() == 4; }));
    for (double f : DoughnutChartView::fractions(view.data()->segments)) EXPECT_EQ(f, 0);
}

// A sample whose amounts equal the last one's (every 2 s on a machine at rest) changes
// no pixel, and nothing of the card is repainted: neither the ring, its shadow, the
// legend's values nor the centre total, which comes with every sample.
TEST(RAMLoadGraphView, ASampleOfTheSameAmountsRepaintsNothing) {
    auto vm = std::make_shared<FakeRAMViewModel>();
    RAMLoadGraphView view(vm);
    view.resize(280, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.panel()->chart()->isAnimating(); }, 10000));
    testsupport::spinEventLoop(50);
    rendersupport::PaintLog log(&view);
    vm->item = RamLoadItem(QUuid::createUuid(), 9.5, 2.75, 1.5, 2.25, 16);
    vm->sendChange();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.dataBuilds() == 2; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.panel()->chart()->isAnimating(); }, 10000));
    testsupport::spinEventLoop(50);
    EXPECT_TRUE(log.painted.isEmpty()) << log.painted.boundingRect().x() << "," << log.painted.boundingRect().y() << " "
                                       << log.painted.boundingRect().width() << " x " << log.painted.boundingRect().height();
}

// The centre total's ink stays inside the ring's hole at every size of memory up to 1 TB.
TEST(RAMLoadGraphView, CentreTotalFitsTheHoleUpToATerabyte) {
    for (const char* total : {"4.00", "16.00", "23.54", "127.87", "1024.00"}) {
        SCOPED_TRACE(total);
        auto vm = std::make_shared<FakeRAMViewModel>();
        vm->total = total;
        RAMLoadGraphView view(vm);
        view.resize(280, 240);
        view.show();
        ASSERT_NE(view.panel()->chart(), nullptr);
        EXPECT_LE(doughnuthole::inkReach(*view.total()), doughnuthole::holeRadius(*view.panel()->chart()));
        EXPECT_GE(doughnuthole::inkHeight(*view.total()), doughnuthole::fullInkHeight(total) / 2)
            << "shrunk below half its size";
    }
}

}  // namespace

