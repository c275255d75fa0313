// Checks of the samplers against the live machine, beside independent readings of the
// same kernel figures. Disabled by default (they depend on the machine and its load);
// run them with --gtest_also_run_disabled_tests --gtest_filter='*LiveMachine*'.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "ManualTimer.h"
#include "platform/netif/RtnetlinkPathMonitor.h"
#include "platform/volumes/MountedVolumes.h"
#include "sampling/NetworkUsage.h"
#include "sampling/ObserverCPU.h"
#include "sampling/ObserverDisks.h"
#include "sampling/ObserverNetTraffic.h"
#include "sampling/OVSpotlightFileCategorization.h"
#include "sampling/ObserverRAM.h"
#include "support/TestSupport.h"

namespace {

// The first line of /proc/stat is the aggregate cpu line: its label is skipped, and the next ten
// numbers are user, nice, system, idle, iowait, irq, softirq, steal, guest and guest_nice.
std::vector<unsigned long long> statColumns() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    in >> cpu;
    std::vector<unsigned long long> columns(10);
    for (auto& c : columns) in >> c;
    return columns;
}

// Reads "Name: value unit" lines; getline consumes the rest of each line so the next read starts
// at a name. A missing key gives 0.
unsigned long long meminfoKiB(const std::string& key) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long value = 0;
    std::string unit;
    while (in >> name >> value) {
        std::getline(in, unit);
        if (name == key + ":") return value;
    }
    return 0;
}

// Runs command through the shell and returns all it writes to standard output, read up to 512
// bytes at a time.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

unsigned long long sysCounter(const std::string& name, const std::string& counter) {
    // One counter of one interface; 0 if it cannot be read.
    std::ifstream in("/sys/class/net/" + name + "/statistics/" + counter);
    unsigned long long value = 0;
    in >> value;
    return value;
}

}  // namespace

TEST(LiveMachine, DISABLED_CpuSharesMatchProcStat) {
    auto timer = std::make_shared<ManualTimer>();
    auto observer = ObserverCPU::make(timer, std::make_shared<procfs::ProcStatCpuTicks>());
    std::vector<CPUInfoPtr> samples;
    auto sub = observer->didChangeCpuInfo().sink([&](const CPUInfoPtr& s) { samples.push_back(s); });
    std::atomic<bool> busy{true};
    // A busy loop on another thread loads the CPU during the interval; volatile keeps the loop
    // from being optimised away.
    std::thread load([&] {
        volatile unsigned long x = 0;
        while (busy) x = x + 1;
    });
    // /proc/stat is read just before the first fire and just after the second, so both readings
    // span about the same 2 s.
    auto before = statColumns();
    timer->fire();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    timer->fire();
    auto after = statColumns();
    busy = false;
    load.join();
    // One sample per fire; the second holds the shares over the interval.
    ASSERT_EQ(samples.size(), 2u);
    // Independent: top's reading, every column but guest (already inside user and nice).
    std::vector<double> d(10);
    double all = 0;
    // Sums the first eight columns, leaving guest out. With deltas of 120, 0, 30, 800, 40, 5, 5
    // and 0, all is 1000, user 12, system (30+5+5)/1000 = 4 % and idle (800+40)/1000 = 84 %.
    for (int i = 0; i < 8; ++i) all += d[i] = static_cast<double>(after[i] - before[i]);
    double user = d[0] / all * 100, system = (d[2] + d[5] + d[6]) / all * 100, idle = (d[3] + d[4]) / all * 100;
    std::cout << "sampler user " << samples[1]->user() << " system " << samples[1]->system() << " idle "
              << samples[1]->idle() << "\nproc/stat user " << user << " system " << system << " idle " << idle
              << " (steal " << d[7] / all * 100 << ", nice " << d[1] / all * 100 << ")\n";
    // Each share must be within 2 points; nice and steal are printed only.
    EXPECT_NEAR(samples[1]->user(), user, 2);
    EXPECT_NEAR(samples[1]->system(), system, 2);
    EXPECT_NEAR(samples[1]->idle(), idle, 2);
    timer->release();
}

TEST(LiveMachine, DISABLED_UsedMemoryMatchesMeminfo) {
    auto timer = std::make_shared<ManualTimer>();
    auto observer = ObserverRAM::make(timer, std::make_shared<procfs::ProcMemoryStatistics>());
    timer->fire();
    // KiB to GiB: 16,000,000 − 10,000,000 = 6,000,000 KiB, over 1024², is about 5.72 GiB.
    double expected = static_cast<double>(meminfoKiB("MemTotal") - meminfoKiB("MemAvailable")) / (1024 * 1024);
    auto list = observer->ramInfoList();
    ASSERT_EQ(list.size(), 1u);
    auto s = list[0];
    // App, wired and compressed memory together must be within 5 % of that figure.
    double used = s->appMemory() + s->wired() + s->compressed();
    std::cout << "used " << used << " GiB (app " << s->appMemory() << ", wired " << s->wired() << ", compressed "
              << s->compressed() << "), MemTotal - MemAvailable " << expected << " GiB, total " << s->total()
              << ", cached files " << s->cachedFiles() << "\n";
    EXPECT_NEAR(used, expected, expected * 0.05);
    timer->release();
}

TEST(LiveMachine, DISABLED_InternalDiskMatchesDf) {
    auto timer = std::make_shared<ManualTimer>();
    auto observer = ObserverDisks::make(timer, std::make_shared<volumes::MountedVolumes>());
    DiskInfoPtr internal;
    auto sub = observer->didChangeInternalDiskInfo().sink([&](const DiskInfoPtr& d) { internal = d; });
    timer->fire();
    // Size and available bytes of the root file system in 1-byte blocks; tail keeps the data line
    // and drops df's header.
    std::istringstream df(run("df -B1 --output=size,avail / | tail -1"));
    long long size = 0, avail = 0;
    df >> size >> avail;
    ASSERT_TRUE(internal);
    // The sampler's figures times 1e9, rounded, give bytes, so total must equal df's size exactly.
    auto total = static_cast<long long>(std::llround(internal->total() * 1e9));
    auto available = static_cast<long long>(std::llround(internal->avaliable() * 1e9));
    std::cout << "internal \"" << internal->name() << "\" total " << total << " available " << available
              << "\ndf -B1 /         size " << size << " avail " << avail << "\n";
    EXPECT_EQ(total, size);
    EXPECT_NEAR(static_cast<double>(available), static_cast<double>(avail), 1e6);  // writes meanwhile
    // Every volume is printed for diagnosis only.
    for (const auto& d : observer->storageDisksInfo())
        std::cout << "  volume " << d->name() << " internal " << d->isInternal() << " total " << d->total() << "\n";
    timer->release();
}

TEST(LiveMachine, DISABLED_NetworkBytesMatchSysClassNet) {
    auto timer = std::make_shared<ManualTimer>();
    auto observer = ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(),
                                             std::make_shared<netif::RtnetlinkPathMonitor>());
    // The monitor has to choose an interface before anything is measured; no timeout is given
    // here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !observer->activeNetworkInterface().rawValue().empty(); }));
    std::string name = observer->activeNetworkInterface().rawValue();
    ASSERT_FALSE(name.empty());
    std::vector<NetTrafficInfoPtr> speeds, totals;
    // Subscribed before the first fire, so both total records are caught: one total per fire, and
    // one speed record from the pair.
    auto s1 = observer->didCheckNetTraffic().sink([&](const NetTrafficInfoPtr& i) { speeds.push_back(i); });
    auto s2 = observer->didUpdateTotalNetTraffic().sink([&](const NetTrafficInfoPtr& i) { totals.push_back(i); });
    timer->fire();
    auto rx0 = sysCounter(name, "rx_bytes"), tx0 = sysCounter(name, "tx_bytes");
    // A name lookup makes some traffic in the interval.
    run("getent ahosts deb.debian.org >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    timer->fire();
    auto rx1 = sysCounter(name, "rx_bytes"), tx1 = sysCounter(name, "tx_bytes");
    ASSERT_EQ(speeds.size(), 1u);
    ASSERT_EQ(totals.size(), 2u);
    std::cout << "interface " << name << ": totals " << totals[0]->receivedBytes() << "/" << totals[0]->sentBytes()
              << " then " << totals[1]->receivedBytes() << "/" << totals[1]->sentBytes() << ", speed record "
              << speeds[0]->receivedBytes() << "/" << speeds[0]->sentBytes() << "\nsys/class/net " << rx0 << "/"
              << tx0 << " then " << rx1 << "/" << tx1 << ", delta " << rx1 - rx0 << "/" << tx1 - tx0 << "\n";
    // Read a moment apart from the sampler's reading: equal unless a packet fell between.
    EXPECT_NEAR(static_cast<double>(totals[0]->receivedBytes()), static_cast<double>(rx0), 4096);
    // 4 KiB against the /sys counters, each read right after its fire.
    EXPECT_NEAR(static_cast<double>(totals[1]->receivedBytes()), static_cast<double>(rx1), 4096);
    EXPECT_NEAR(static_cast<double>(totals[1]->sentBytes()), static_cast<double>(tx1), 4096);
    timer->release();
}

TEST(LiveMachine, DISABLED_CategoriesOfTheRootFileSystemMatchFind) {
    auto categorizer = std::make_shared<OVSpotlightFileCategorization>();
    std::mutex mutex;
    std::vector<FoundFileCategoryPtr> result;
    bool done = false;
    // Results may arrive on another thread, so result and done are guarded by the mutex the poll
    // also takes.
    auto sub = categorizer->didFoundFileCategories().sink([&](const std::vector<FoundFileCategoryPtr>& list) {
        std::lock_guard lock(mutex);
        result = list;
        done = true;
    });
    categorizer->start();
    // Up to 120 s to categorise the whole root file system.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return done;
        },
        120000));
    std::int64_t sum = 0;
    for (const auto& c : result) {
        std::cout << c->name() << " " << c->size() << "\n";
        // sum totals the sizes of all categories, the figure find must match.
        sum += c->size();
    }
    // find's -mtime +30 counts whole days, so its bound is up to a day older: compare
    // with -mmin instead, which the search's bound of 30 days matches to the minute.
    // Each file counts its size, or the space it takes (%b, 512-byte blocks) when less.
    std::istringstream find(run("find / -xdev -type f -size +100k -mmin +43200 -printf '%s %b\\n' 2>/dev/null | "
                                "awk '{t=$2*512; s+=($1<t?$1:t)} END {printf \"%.0f\", s}'"));
    long long expected = 0;
    find >> expected;
    std::cout << "sum " << sum << ", find " << expected << "\n";
    // Within 1 % of find's total.
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(expected), static_cast<double>(expected) * 0.01);
}
