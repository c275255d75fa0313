#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "CategorizationAssembly.h"
#include "GeneralAssembly.h"
#include "ObserversAssembly.h"
#include "sampling/IFileCategorization.h"
#include "sampling/ObserverProtocols.h"
#include "statistics/IObserverApplications.h"
#include "statistics/IObserverBrowsers.h"
#include "support/TestSupport.h"

TEST(ObserversAssembly, OneSamplerEachSamplingFromItsCreation) {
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

    // Each sampler's thread is named after it, so top and gdb tell them apart.
    std::set<std::string> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        threads.insert(name);
    }
    for (const char* role : {"sampler.cpu", "sampler.ram", "sampler.disks", "sampler.net"})
        EXPECT_TRUE(threads.count(role)) << role;
}

TEST(ObserversAssembly, OnWaylandTheProgramSaysOnceWhyNoUsageIsRecorded) {
    const char* old = std::getenv("WAYLAND_DISPLAY");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    di::Container container(di::ObjectScope::graph);
    std::vector<std::unique_ptr<di::Assembly>> assemblies;
    assemblies.push_back(std::make_unique<GeneralAssembly>());
    assemblies.push_back(std::make_unique<ObserversAssembly>());
    di::Assembler assembler(std::move(assemblies), container);
    testing::internal::CaptureStdout();
    auto applications = container.resolve<IObserverApplications>();
    auto browsers = container.resolve<IObserverBrowsers>();
    std::string printed = testing::internal::GetCapturedStdout();
    if (saved) setenv("WAYLAND_DISPLAY", saved->c_str(), 1);
    else unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(applications && browsers);
    const std::string line = "Front application is not known in this session: application usage is not recorded\n";
    EXPECT_EQ(printed, line);
}
