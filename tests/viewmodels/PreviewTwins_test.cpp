/*
 * Tests the preview mockups of the view models. Each tick draws new values, and the tests hold
 * those values to ranges and to the sums the real view models keep. Formatted texts are read back
 * with leadingNumber, which keeps the figure before the first blank. Further tests pin history
 * length across ticks, the disk legend's order, the appear and disappear cycle, and the timer that
 * is made on first use with each twin's period.
 */
#include <gtest/gtest.h>

#include <regex>

#include "ChangeCounter.h"
#include "core/Localized.h"
#include "viewmodels/preview/CPULoadGraphViewModelMockup.h"
#include "viewmodels/preview/InternalDiskUsageGraphViewModelMockup.h"
#include "viewmodels/preview/MonitoringCPUDetailsViewModelMockup.h"
#include "viewmodels/preview/MonitoringCPUViewModelMockup.h"
#include "viewmodels/preview/MonitoringConnectedDevicesDetailsViewModelMockup.h"
#include "viewmodels/preview/MonitoringConnectedDevicesViewModelMockup.h"
#include "viewmodels/preview/MonitoringInternalDiskDetailsViewModelMockup.h"
#include "viewmodels/preview/MonitoringInternalDiskViewModelMokup.h"
#include "viewmodels/preview/MonitoringNetworkDetailsViewModelMockup.h"
#include "viewmodels/preview/MonitoringNetworkViewModelMockup.h"
#include "viewmodels/preview/MonitoringRAMDetailsViewModelMockup.h"
#include "viewmodels/preview/MonitoringRAMViewModelMockup.h"
#include "viewmodels/preview/RAMLoadGraphViewModelMockup.h"

namespace {

// The leading number of a text such as "17.70 %" or "15.20 GB".
double leadingNumber(const std::string& text) { return std::stod(text.substr(0, text.find(' '))); }

TEST(PreviewTwins, CardTwinsDrawInTheirRangesAndFlipTheirDetails) {
    // Fifty fresh twins give enough draws to catch a value outside its range.
    for (int i = 0; i < 50; ++i) {
        MonitoringCPUViewModelMockup cpu;
        cpu.tick();
        // The CPU card shows a whole percent such as "17 %", with no decimals.
        ASSERT_TRUE(std::regex_match(cpu.loadPercentFormatted(), std::regex("[0-9]+ %"))) << cpu.loadPercentFormatted();
        const double load = leadingNumber(cpu.loadPercentFormatted());
        EXPECT_TRUE(load >= 0 && load <= 50) << load;
        MonitoringRAMViewModelMockup ram;
        ram.tick();
        const double used = leadingNumber(ram.loadPercentFormatted());
        EXPECT_TRUE(used >= 50 && used <= 80) << used;
    }
    // It is held through the interface so the toggle is used as callers see it; each of the two
    // toggles must announce once, giving 2.
    std::shared_ptr<IMonitoringInternalDiskViewModel> disk = std::make_shared<MonitoringInternalDiskViewModelMokup>();
    ChangeCounter changes(*disk);
    disk->toggleShowDetails();
    EXPECT_TRUE(disk->isShowDetails());
    disk->toggleShowDetails();
    EXPECT_FALSE(disk->isShowDetails());
    EXPECT_EQ(changes.count, 2);

    MonitoringConnectedDevicesViewModelMockup devices;
    devices.tick();
    ASSERT_EQ(devices.connectedDevices().size(), 1u);
    EXPECT_EQ(devices.connectedDevices()[0].name(), "WD Green 2.5 SATA SSD");
    MonitoringNetworkViewModelMockup network;
    network.tick();
    // Only the per-second unit is checked, because the figure itself varies.
    EXPECT_NE(network.uploadSpeedFormatted().find("/" + Localized::sec()), std::string::npos);
}

TEST(PreviewTwins, DetailsTwinsKeepTheirSums) {
    for (int i = 0; i < 50; ++i) {
        MonitoringRAMDetailsViewModelMockup ram;
        ram.tick();
        // Used plus avaliable must make 16 whatever was drawn; 0.01 covers two texts each rounded
        // to two decimals.
        EXPECT_NEAR(leadingNumber(ram.usedMemoryFormatted()) + leadingNumber(ram.avaliableMemoryFormatted()), 16, 0.01);
        MonitoringCPUDetailsViewModelMockup cpu;
        cpu.tick();
        EXPECT_NEAR(leadingNumber(cpu.totalUsedPercentFormatted()) + leadingNumber(cpu.totalAvaliablePercentFormatted()),
                    100, 0.01);
    }
    MonitoringInternalDiskDetailsViewModelMockup disk;
    // The total is set before the tick, so used plus avaliable must come to 500.
    disk.setTotalSpace(500);
    disk.tick();
    EXPECT_NEAR(leadingNumber(disk.usedSpaceFormatted()) + leadingNumber(disk.avaliableSpaceFormatted()), 500, 0.01);
    MonitoringConnectedDevicesDetailsViewModelMockup devices;
    devices.tick();
    const auto row = devices.connectedDisks().at(0);
    // A row's percentage must equal its size over 256, e.g. 64 used gives 25.
    EXPECT_NEAR(row.usagePercentage(), leadingNumber(row.usageSize()) / 256 * 100, 0.01);
    RAMLoadGraphViewModelMockup doughnut;
    doughnut.tick();
    const auto item = doughnut.ramLoadItem();
    // The four doughnut parts must add to exactly 16, with no rounding slack.
    EXPECT_DOUBLE_EQ(item.appMemoryGb() + item.reservedGb() + item.compressedGb() + item.avaliableGb(), 16);
}

TEST(PreviewTwins, ChartHistoriesKeepTheirLengthWithTheNewValueLast) {
    MonitoringNetworkDetailsViewModelMockup network;
    // Five -1 seeds fix each history's length; after seven ticks the length is still 5 and the
    // last value is a new, non-negative one.
    network.setHistories(std::vector<double>(5, -1), std::vector<double>(5, -1));
    CPULoadGraphViewModelMockup cpu;
    cpu.setHistories(std::vector<double>(5, -1), std::vector<double>(5, -1));
    for (int i = 0; i < 7; ++i) {
        network.tick();
        cpu.tick();
    }
    for (const auto& history : {network.uploadSpeedHistory(), network.downloadSpeedHistory(),
                                cpu.systemLoadPercentHistory(), cpu.userLoadPercentHistory()}) {
        ASSERT_EQ(history.size(), 5u);
        EXPECT_GE(history.back(), 0);
    }
    // The text must equal formattedLastPercent applied to the same history.
    EXPECT_EQ(cpu.userLoadPercentFormatted(), formattedLastPercent(cpu.userLoadPercentHistory()));
    cpu.setHistories({}, {});
    // With empty histories the text falls back to "0.0 %".
    EXPECT_EQ(cpu.systemLoadPercentFormatted(), "0.0 %");
}

TEST(PreviewTwins, DiskUsageTwinSortsItsLegendLikeTheRealViewModel) {
    InternalDiskUsageGraphViewModelMockup twin;
    twin.setTotalSpace(256);
    twin.tick();
    const auto items = twin.fileSpaceItems();
    ASSERT_EQ(items.size(), 9u);
    // Item 7 holds what is left of 256 after avaliable space and 42.5, e.g. avaliableSpace 100
    // leaves 113.5.
    EXPECT_NEAR(items[7].size(), 256 - (twin.avaliableSpace() + 42.5), 1e-9);
    EXPECT_FALSE(twin.isLoading());
    const auto legend = twin.sortedFileSpaceItems();
    // The legend has one item fewer than fileSpaceItems.
    ASSERT_EQ(legend.size(), 8u);
    EXPECT_EQ(legend.front().type(), InternalDiskUsageType::applications);
    EXPECT_EQ(legend.back().type(), InternalDiskUsageType::other);  // last although the largest
    EXPECT_EQ(twin.totalSpaceFormatted(), "256.00");
    // onDisappear empties the items, and onAppear fills all nine again.
    twin.onDisappear();
    EXPECT_TRUE(twin.fileSpaceItems().empty());
    twin.onAppear();
    EXPECT_EQ(twin.fileSpaceItems().size(), 9u);
}

TEST(PreviewTwins, TheTimerIsMadeOnFirstUseWithTheTwinsPeriod) {
    MonitoringCPUViewModelMockup cpu;
    InternalDiskUsageGraphViewModelMockup disk;
    // timer() makes the timer on first call and it runs at once; the CPU twin's period is 2000 and
    // the disk graph's 5000.
    EXPECT_TRUE(cpu.timer().isActive());
    EXPECT_EQ(cpu.timer().interval(), 2000);
    EXPECT_EQ(disk.timer().interval(), 5000);
    // The same address on both calls shows the timer is made only once.
    EXPECT_EQ(&cpu.timer(), &cpu.timer());
}

}  // namespace
