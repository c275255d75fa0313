/*
 * Tests that VMFactory builds each view model from the samplers it resolves from the shared
 * DIContainer. The fixture stores one sample in each test sampler, clears the container, and
 * registers factories that return those same objects, so every make call sees the test's data.
 * TearDown clears the container again, so no registration carries over to later tests. One test
 * reads a seeded text from each product. The other checks that each call makes a separate view
 * model, which subscribes to its sampler once and lets go when released.
 */
#include "core/VMFactory.h"

#include <gtest/gtest.h>

#include "DIContainer.h"
#include "FakeSamplers.h"
#include "support/TestSupport.h"
#include "viewmodels/ICPULoadGraphViewModel.h"
#include "viewmodels/IInternalDiskUsageGraphViewModel.h"
#include "viewmodels/IMonitoringCPUDetailsViewModel.h"
#include "viewmodels/IMonitoringCPUViewModel.h"
#include "viewmodels/IMonitoringConnectedDevicesDetailsViewModel.h"
#include "viewmodels/IMonitoringConnectedDevicesViewModel.h"
#include "viewmodels/IMonitoringInternalDiskDetailsViewModel.h"
#include "viewmodels/IMonitoringInternalDiskViewModel.h"
#include "viewmodels/IMonitoringNetworkDetailsViewModel.h"
#include "viewmodels/IMonitoringNetworkViewModel.h"
#include "viewmodels/IMonitoringRAMDetailsViewModel.h"
#include "viewmodels/IMonitoringRAMViewModel.h"
#include "viewmodels/IRAMLoadGraphViewModel.h"

namespace {

// The factory resolves the samplers from the shared container; these fakes stand in.
class VMFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // User 12.4 and system 5.3 give the card "18 %", the details "17.70 %" and the graph's
        // user load "12.40 %".
        cpuSampler->history = {cpu(12.4, 5.3)};
        // These amounts give 62 % and 6.00 GB avaliable, as in the RAM view model tests.
        ramSampler->history = {ram(6.5, 2.25, 1.25, 16)};
        // Expected results: the disk flagged true, "System", feeds the internal disk view models,
        // and "USB" is the one connected device listed.
        disksSampler->disks = {disk("System", 500, 412.3456, 87.654, true), disk("USB", 64, 4, 60, false)};
        // Once speedText divides it, 30000 becomes the upload text "10.00 KB/".
        netSampler->history = {net(3000000, 30000)};
        auto& container = DIContainer::shared().container();
        // Clearing first means no earlier registration can answer instead of the test's samplers.
        container.removeAll();
        // Each lambda returns the fixture's own pointer, so the resolved object is the one the
        // test inspects afterwards.
        container.registerService<IObserverCPUWithStorage>([this](di::Resolver&) { return cpuSampler; });
        container.registerService<IObserverRAMWithStorage>([this](di::Resolver&) { return ramSampler; });
        container.registerService<IObserverDisksWithStorage>([this](di::Resolver&) { return disksSampler; });
        container.registerService<IObserverNetTrafficWithStorage>([this](di::Resolver&) { return netSampler; });
        container.registerService<IConfig>([this](di::Resolver&) { return config; });
        container.registerService<IFileCategorization>([this](di::Resolver&) { return categorizer; });
    }
    void TearDown() override { DIContainer::shared().container().removeAll(); }

    std::shared_ptr<FakeObserverCPU> cpuSampler = std::make_shared<FakeObserverCPU>();
    std::shared_ptr<FakeObserverRAM> ramSampler = std::make_shared<FakeObserverRAM>();
    std::shared_ptr<FakeObserverDisks> disksSampler = std::make_shared<FakeObserverDisks>();
    std::shared_ptr<FakeObserverNetTraffic> netSampler = std::make_shared<FakeObserverNetTraffic>();
    std::shared_ptr<FakeConfig> config = std::make_shared<FakeConfig>();
    std::shared_ptr<FakeFileCategorization> categorizer = std::make_shared<FakeFileCategorization>();
    VMFactory factory;
};

TEST_F(VMFactoryTest, EveryMakeMethodBuildsAViewModelSeededFromItsSampler) {
    EXPECT_EQ(factory.makeMonitoringCPUViewModel()->loadPercentFormatted(), "18 %");
    EXPECT_EQ(factory.makeMonitoringCPUDetailsViewModel()->totalUsedPercentFormatted(), "17.70 %");
    EXPECT_EQ(factory.makeCPULoadGraphViewModel()->userLoadPercentFormatted(), "12.40 %");
    EXPECT_EQ(factory.makeMonitoringRAMViewModel()->loadPercentFormatted(), "62 %");
    EXPECT_EQ(factory.makeMonitoringRAMDetailsViewModel()->avaliableMemoryFormatted().substr(0, 5), "6.00 ");
    EXPECT_EQ(factory.makeRAMLoadGraphViewModel()->totalMemory(), "16.00");
    EXPECT_EQ(factory.makeMonitoringInternalDiskViewModel()->diskName(), "System");
    // 412.3456 with two decimals is "412.35".
    EXPECT_EQ(factory.makeMonitoringInternalDiskDetailsViewModel()->usedSpaceFormatted().substr(0, 7), "412.35 ");
    EXPECT_EQ(factory.makeMonitoringConnectedDevicesViewModel()->connectedDevices().size(), 1u);
    EXPECT_EQ(factory.makeMonitoringConnectedDevicesDetailsViewModel()->connectedDisks().at(0).name(), "USB");
    EXPECT_EQ(factory.makeMonitoringNetworkViewModel()->uploadSpeedFormatted().substr(0, 9), "10.00 KB/");
    EXPECT_EQ(factory.makeMonitoringNetworkDetailsViewModel()->downloadSpeedHistory().size(), 1u);
    auto graph = factory.makeInternalDiskUsageGraphViewModel();
    // The graph shows the disk's total of 500 as "500.00", without a unit.
    EXPECT_EQ(graph->totalSpaceFormatted(), "500.00");
    // onAppear starts one categorization run, which the categorizer counts.
    graph->onAppear();
    EXPECT_EQ(categorizer->starts, 1);
    graph->onDisappear();
}

TEST_F(VMFactoryTest, EveryCallMakesANewIndependentViewModel) {
    auto first = factory.makeMonitoringCPUViewModel();
    auto second = factory.makeMonitoringCPUViewModel();
    // Distinct pointers and separate show-details states show that no instance is shared.
    EXPECT_NE(first, second);
    first->toggleShowDetails();
    EXPECT_FALSE(second->isShowDetails());
    // Each view model subscribes to single once; releasing both must leave no subscriber.
    EXPECT_EQ(cpuSampler->single.subscriberCount(), 2u);
    first.reset();
    second.reset();
    EXPECT_EQ(cpuSampler->single.subscriberCount(), 0u);
}

}  // namespace
