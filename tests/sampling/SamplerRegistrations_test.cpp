#include <gtest/gtest.h>

#include "CategorizationAssembly.h"
#include "GeneralAssembly.h"
#include "ObserversAssembly.h"
#include "sampling/IFileCategorization.h"
#include "sampling/ObserverProtocols.h"
#include "support/TestSupport.h"

TEST(SamplerRegistrations, OneSamplerEachSamplingFromItsCreation) {
    di::Container container(di::ObjectScope::graph);
    std::vector<std::unique_ptr<di::Assembly>> assemblies;
    assemblies.push_back(std::make_unique<GeneralAssembly>());
    assemblies.push_back(std::make_unique<ObserversAssembly>());
    assemblies.push_back(std::make_unique<CategorizationAssembly>());
    di::Assembler assembler(std::move(assemblies), container);

    auto cpu = container.resolve<IObserverCPUWithStorage>();
    auto ram = container.resolve<IObserverRAMWithStorage>();
    auto disks = container.resolve<IObserverDisksWithStorage>();
    auto net = container.resolve<IObserverNetTrafficWithStorage>();
    ASSERT_TRUE(cpu && ram && disks && net);
    EXPECT_EQ(container.resolve<IObserverCPUWithStorage>(), cpu);
    EXPECT_EQ(container.resolve<IObserverNetTrafficWithStorage>(), net);
    auto categorizer = container.resolve<IFileCategorization>();
    ASSERT_TRUE(categorizer);
    EXPECT_EQ(container.resolve<IFileCategorization>(), categorizer);

    // The first tick of each comes at once, on the sampler's own timer queue.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !cpu->cpuInfoList().empty() && !ram->ramInfoList().empty(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !disks->storageDisksInfo().empty(); }));
    EXPECT_TRUE(disks->storageDisksInfo().front()->isInternal());
    EXPECT_GT(ram->ramInfoList().front()->total(), 0);
}
