/*
 * Tests the network and connected-devices details views against fake view models whose data the
 * tests set directly and then announce with sendChange. The checks cover the fixed window sizes,
 * the order and colours of the network cards, the chart data, and that disk rows keep their
 * identity by id. They also cover scrolling past a fixed height and the overlay scroll bar's
 * fading, lingering and dragging. Updates reach the views asynchronously, so most checks poll with
 * waitUntil.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "support/TestSupport.h"
#include "viewmodels/IMonitoringConnectedDevicesDetailsViewModel.h"
#include "viewmodels/IMonitoringNetworkDetailsViewModel.h"
#include "views/Color.h"
#include "views/charts/LineChartView.h"
#include "views/charts/LoadGraphView.h"
#include "views/common/OverlayScrollBar.h"
#include "views/common/ProgressBarView.h"
#include "views/common/TextView.h"
#include "views/details/ConnectedDiskItemView.h"
#include "views/details/MonitoringConnectedDevicesDetailsView.h"
#include "views/details/MonitoringNetworkDetailsView.h"

namespace {

// Formatted values are fixed strings, while the two histories come from public fields that a test
// fills before sending a change.
class FakeNetworkViewModel : public IMonitoringNetworkDetailsViewModel {
public:
    std::string downloadSpeedFormatted() const override { return "2 MB/sec"; }
    std::string uploadSpeedFormatted() const override { return "1 MB/sec"; }
    std::vector<double> downloadSpeedHistory() const override { return download; }
    std::vector<double> uploadSpeedHistory() const override { return upload; }
    std::string totalDownloadDataFormatted() const override { return "20 MB"; }
    std::string totalUploadDataFormatted() const override { return "10 MB"; }
    std::vector<double> download, upload;
};

class FakeDevicesViewModel : public IMonitoringConnectedDevicesDetailsViewModel {
public:
    std::vector<ITEM> connectedDisks() const override { return disks; }
    std::vector<ITEM> disks;
};

// Each call gets a new random id unless one is passed, so two calls with the same name are still
// different disks to the view.
ConnectedDiskItem disk(const char* name, double percent, QUuid id = QUuid::createUuid()) {
    return ConnectedDiskItem(id, name, "64 GB", "16 GB", "48 GB", percent);
}

TEST(MonitoringNetworkDetailsView, UploadCardAboveDownloadWithTheirColoursAndHistories) {
    auto vm = std::make_shared<FakeNetworkViewModel>();
    MonitoringNetworkDetailsView view(vm);
    view.show();
    EXPECT_EQ(view.size(), QSize(300, 360));
    // Empty histories: both charts show their empty state.
    EXPECT_TRUE(view.upload().chart->chart()->shownValues().empty());
    EXPECT_EQ(view.upload().total->text(), QStringLiteral("10 MB"));
    EXPECT_EQ(view.download().speed->text(), QStringLiteral("2 MB/sec"));
    EXPECT_LT(view.upload().chart->mapTo(&view, QPoint()).y(), view.download().chart->mapTo(&view, QPoint()).y());
    // Comparing rgb() leaves alpha out, since only the hue of the gradient's top is checked.
    EXPECT_EQ(view.upload().chart->chart()->data().gradientTop.rgb(), Palette::qcolor(Palette::secondaryLine).rgb());
    EXPECT_EQ(view.download().chart->chart()->data().gradientTop.rgb(), Palette::qcolor(Palette::accent).rgb());

    vm->upload = {1, 250};
    vm->sendChange();
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.upload().chart->percents() == vm->upload; }));
    // The test expects the range's top to stretch from 100 up to the largest value, 250, rather
    // than clip it.
    EXPECT_EQ(LineChartView::valueRange(view.upload().chart->percents(), 0, 100).second, 250);
}

TEST(MonitoringConnectedDevicesDetailsView, EmptyTextOrOneRowPerDiskInOrder) {
    auto vm = std::make_shared<FakeDevicesViewModel>();
    MonitoringConnectedDevicesDetailsView view(vm);
    view.show();
    auto* area = view.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(view.size(), QSize(300, 300));
    EXPECT_TRUE(view.emptyText()->isVisible());
    EXPECT_TRUE(view.rows().empty());

    const QUuid first = QUuid::createUuid();
    // The second disk is over 100 percent; the test later expects the bar to keep 150 as given.
    vm->disks = {disk("USB", 25, first), disk("Backup", 150)};
    vm->sendChange();
    // The rows come on the main queue and are placed by the layout after them.
    auto placed = [&] {
        auto r = view.rows();
        return r.size() == 2 && r[0]->mapTo(&view, QPoint()).y() < r[1]->mapTo(&view, QPoint()).y();
    };
    EXPECT_TRUE(testsupport::waitUntil(placed));
    auto rows = view.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(view.emptyText()->isVisible());
    EXPECT_EQ(rows[0]->name()->text(), QStringLiteral("USB"));
    EXPECT_EQ(rows[1]->name()->text(), QStringLiteral("Backup"));
    EXPECT_LT(rows[0]->mapTo(&view, QPoint()).y(), rows[1]->mapTo(&view, QPoint()).y());
    EXPECT_EQ(rows[1]->bar()->percent(), 150);

    // The same id keeps its row; a new id is a new row.
    vm->disks = {disk("USB", 30, first), disk("Backup", 150)};
    vm->sendChange();
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.rows().size() == 2 && view.rows()[1] != rows[1]; }));
    ASSERT_EQ(view.rows().size(), 2u);
    EXPECT_EQ(view.rows()[0], rows[0]);
    EXPECT_NE(view.rows()[1], rows[1]);

    // Many disks scroll within the fixed height.
    vm->disks.clear();
    // Six rows at 0, 10, ... 50 percent are more than the fixed 300-pixel height can show.
    for (int i = 0; i < 6; ++i) vm->disks.push_back(disk("Disk", i * 10));
    vm->sendChange();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return view.rows().size() == 6 &&
               area->widget()->sizeHint().height() > area->viewport()->height();
    }));
    EXPECT_EQ(view.rows().size(), 6u);
    EXPECT_EQ(view.size(), QSize(300, 300));
    EXPECT_GT(area->widget()->sizeHint().height(), area->viewport()->height());

    vm->disks.clear();
    vm->sendChange();
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.rows().empty(); }));
    EXPECT_TRUE(view.emptyText()->isVisible());
}

TEST(MonitoringConnectedDevicesDetailsView, SlimBarOverTheRowsShownWhileScrollingOrUnderThePointer) {
    auto vm = std::make_shared<FakeDevicesViewModel>();
    vm->disks = {disk("One", 10), disk("Two", 20)};
    MonitoringConnectedDevicesDetailsView view(vm);
    view.move(300, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    OverlayScrollBar* bar = view.findChild<OverlayScrollBar*>("OverlayScrollBar");
    QScrollArea* area = view.findChild<QScrollArea*>();
    ASSERT_TRUE(bar && area);
    // The view starts with two disks, which fit, so the scroll range is zero.
    EXPECT_FALSE(bar->isVisible()) << "two rows fit: nothing to scroll";
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    for (int i = 0; i < 4; ++i) vm->disks.push_back(disk("More", i * 10));
    vm->sendChange();
    ASSERT_TRUE(testsupport::waitUntil([&] { return area->verticalScrollBar()->maximum() > 0 && bar->isVisible(); }));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << "the toolkit's own bar never shows";
    EXPECT_EQ(view.rows()[0]->width(), area->width()) << "the rows keep the area's full width";
    EXPECT_EQ(bar->geometry().right(), area->width() - 1) << "over the trailing edge";
    EXPECT_FALSE(bar->isShowing());
    EXPECT_EQ(bar->opacity(), 0.0) << "at rest the bar is not seen";

    // The wheel: shown while scrolling, gone a moment later.
    QWheelEvent wheel(QPointF(40, 40), QPointF(area->viewport()->mapToGlobal(QPoint(40, 40))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    ASSERT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(bar->isShowing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->opacity() == 1.0; }));
    EXPECT_GT(bar->handleRect().top(), 2) << "the handle follows the scroll";
    // The bar fades out only after its linger time, so the wait allows that plus a margin.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->opacity() == 0.0; }, OverlayScrollBar::kLingerMilliseconds + 2000));

    // Under the pointer it stays; the pointer on the rows lets it go.
    QTest::mouseMove(bar, bar->handleRect().center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->opacity() == 1.0; }));
    // Waiting longer than the linger proves that the pointer on the bar, not the timer, keeps it
    // shown.
    testsupport::spinEventLoop(OverlayScrollBar::kLingerMilliseconds + 200);
    EXPECT_TRUE(bar->isShowing());
    QTest::mouseMove(area->viewport(), QPoint(40, 40));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->opacity() == 0.0; }, OverlayScrollBar::kLingerMilliseconds + 2000));

    // Dragging the handle scrolls the list; the end of the track is the end of the list.
    const int start = area->verticalScrollBar()->value();
    const QPoint grip = bar->handleRect().center();
    QTest::mouseMove(bar, grip);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // Dragging 50 px below the track should clamp at the end of the list rather than overshoot.
    QTest::mouseMove(bar, QPoint(grip.x(), bar->height() + 50));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(grip.x(), bar->height() + 50));
    EXPECT_GT(area->verticalScrollBar()->value(), start);
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    // The handle stops 2 px short of the track's bottom, the same inset that the top check above
    // allows for.
    EXPECT_EQ(bar->handleRect().bottom(), bar->height() - 1 - 2);
}

}  // namespace
