/*
 * Checks the CPU sampler, which on each timer tick reads cumulative tick counters, turns the rise
 * since the previous reading into user, system and idle percentages, and publishes the sample and
 * its history. The fixture drives it by hand: tick queues one scripted reading and fires the
 * timer's handler, so each call is one sampling pass on the test thread. The destructor drops that
 * handler, which holds the sampler, so the sampler can be freed.
 */
#include <gtest/gtest.h>

#include <deque>

#include "ManualTimer.h"
#include "sampling/ObserverCPU.h"

using procfs::CpuTicks;

namespace {

// Built from a macro defined for the test build, pointing at saved /proc/stat files.
const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/procfs/fixtures";

// Hands out the scripted readings in order; nullopt stands for a failed read.
class ScriptedTicks : public procfs::ICpuTicksSource {
public:
    // Each call consumes one queued reading, which is why tick pushes one before every fire.
    std::optional<CpuTicks> cpuTicks() override {
        auto next = readings.front();
        readings.pop_front();
        return next;
    }
    std::deque<std::optional<CpuTicks>> readings;
};

struct Fixture {
    Fixture() : timer(std::make_shared<ManualTimer>()), ticks(std::make_shared<ScriptedTicks>()) {
        observer = ObserverCPU::make(timer, ticks);
        samples = observer->didChangeCpuInfo().sink([this](const CPUInfoPtr& info) { published.push_back(info); });
        histories = observer->didChangeStorageCPUInfo().sink(
            [this](const std::vector<CPUInfoPtr>& list) { historySizes.push_back(list.size()); });
    }
    ~Fixture() { timer->release(); }
    void tick(std::optional<CpuTicks> reading) {
        ticks->readings.push_back(reading);
        timer->fire();
    }

    std::shared_ptr<ManualTimer> timer;
    std::shared_ptr<ScriptedTicks> ticks;
    std::shared_ptr<ObserverCPU> observer;
    std::vector<CPUInfoPtr> published;
    std::vector<std::size_t> historySizes;
    combine::AnyCancellable samples, histories;
};

}  // namespace

TEST(ObserverCPU, SharesOfOneInterval) {
    // The counters rise by 10 user, 5 system, 80 idle and 5 nice, a total of 100, so each share
    // equals its own rise.
    auto shares = ObserverCPU::cpuShares({100, 100, 100, 100}, {110, 105, 180, 105});
    ASSERT_TRUE(shares);
    // Nice ticks count in the total only, so the three shares add up to 95.
    EXPECT_DOUBLE_EQ(shares->user(), 10);
    EXPECT_DOUBLE_EQ(shares->system(), 5);
    EXPECT_DOUBLE_EQ(shares->idle(), 80);
    // Unchanged counters give a zero total and no shares instead of a division by zero.
    EXPECT_FALSE(ObserverCPU::cpuShares({7, 7, 7, 7}, {7, 7, 7, 7}));
}

TEST(ObserverCPU, TicksFromTheTimerPublishShares) {
    Fixture f;
    // The sampler starts its own timer when made, with these arguments.
    EXPECT_EQ(f.timer->repeating, 2);
    EXPECT_EQ(f.timer->deadline, 0);

    auto first = procfs::ProcStatCpuTicks(kFixtures + "/proc_stat_1").cpuTicks();
    auto second = procfs::ProcStatCpuTicks(kFixtures + "/proc_stat_2").cpuTicks();
    // The first tick compares with zero counters: the shares since boot.
    f.tick(first);
    ASSERT_EQ(f.published.size(), 1u);
    double sinceBoot = 8298 + 12 + (3658 + 4 + 156) + (426831 + 363);
    EXPECT_DOUBLE_EQ(f.published[0]->user(), 8298 / sinceBoot * 100);
    // The fixture pair: user 100, system 40+2+2, idle 790+10, nice 5 ticks.
    f.tick(second);
    ASSERT_EQ(f.published.size(), 2u);
    // 949 is the sum of the pair's rises, 100 + 44 + 800 + 5.
    EXPECT_DOUBLE_EQ(f.published[1]->user(), 100.0 / 949 * 100);
    EXPECT_DOUBLE_EQ(f.published[1]->system(), 44.0 / 949 * 100);
    EXPECT_DOUBLE_EQ(f.published[1]->idle(), 800.0 / 949 * 100);
    // The history goes out once per published sample while it has room.
    EXPECT_EQ(f.historySizes, (std::vector<std::size_t>{1, 2}));

    // No tick passed, then a failed read: nothing is published, nothing changes.
    f.tick(second);
    f.tick(std::nullopt);
    EXPECT_EQ(f.published.size(), 2u);
    // The stored history is untouched too.
    EXPECT_EQ(f.observer->cpuInfoList().size(), 2u);
}

TEST(ObserverCPU, CountersGoingDownStartANewBase) {
    Fixture f;
    f.tick(CpuTicks{1000, 1000, 1000, 0});
    // A processor went offline and took its ticks out of the sums.
    f.tick(CpuTicks{900, 800, 2000, 0});
    // The lower reading publishes nothing but becomes the new base, so the next tick's rises of
    // 50, 10 and 40 make a total of 100.
    ASSERT_EQ(f.published.size(), 1u);
    f.tick(CpuTicks{950, 810, 2040, 0});
    ASSERT_EQ(f.published.size(), 2u);
    EXPECT_DOUBLE_EQ(f.published[1]->user(), 50);
    EXPECT_DOUBLE_EQ(f.published[1]->system(), 10);
    EXPECT_DOUBLE_EQ(f.published[1]->idle(), 40);
}

TEST(ObserverCPU, FullHistoryIsSentTwicePerTick) {
    Fixture f;
    for (std::uint64_t i = 1; i <= 31; ++i) f.tick(CpuTicks{i * 10, 0, i * 90, 0});
    // One history send per tick, plus a second on the 31st, which passes the cap of 30: first
    // trimmed to 29, then back to 30 with the new sample.
    ASSERT_EQ(f.historySizes.size(), 32u);
    EXPECT_EQ(f.historySizes[29], 30u);
    EXPECT_EQ(f.historySizes[30], 29u);
    EXPECT_EQ(f.historySizes[31], 30u);
    auto list = f.observer->cpuInfoList();
    ASSERT_EQ(list.size(), 30u);
    // The oldest sample, published[0], has been dropped.
    EXPECT_EQ(list.front(), f.published[1]);
    EXPECT_EQ(list.back(), f.published[30]);
}

TEST(ObserverCPU, ReleasedSamplerStopsItsTimer) {
    auto timer = std::make_shared<ManualTimer>();
    {
        auto observer = ObserverCPU::make(timer, std::make_shared<procfs::ProcStatCpuTicks>(kFixtures + "/proc_stat_1"));
        // Dropping the handler leaves the local pointer as the observer's only owner, so leaving
        // the scope destroys it, which stops the timer once.
        timer->release();
    }
    EXPECT_EQ(timer->stops, 1);
}
