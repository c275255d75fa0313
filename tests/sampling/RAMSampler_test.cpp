#include <gtest/gtest.h>

#include "ManualTimer.h"
#include "sampling/ObserverRAM.h"

namespace {

const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/sampling/fixtures";
constexpr double kKiBInGiB = 1.0 / (1024 * 1024);

class FixedStatistics : public procfs::IMemoryStatistics {
public:
    std::optional<procfs::MemoryStatistics> memoryStatistics() override { return value; }
    std::optional<procfs::MemoryStatistics> value;
};

}  // namespace

TEST(ProcMemoryStatistics, ReadsMeminfoAndZram) {
    auto s = procfs::ProcMemoryStatistics(kFixtures + "/meminfo", kFixtures + "/block").memoryStatistics();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->memTotal, 16303616ull * 1024);
    EXPECT_EQ(s->active, 6291456ull * 1024);  // "Active", not "Active(anon)"
    EXPECT_EQ(s->activeFile, 3145728ull * 1024);
    EXPECT_EQ(s->zswap, 262144ull * 1024);
    EXPECT_TRUE(s->hasMemAvailable);
    // Two zram devices use 1 MiB and 3 MiB; the block device without mm_stat adds nothing.
    EXPECT_EQ(s->zram, 4u << 20);
    EXPECT_FALSE(procfs::ProcMemoryStatistics(kFixtures + "/absent").memoryStatistics());
}

TEST(ObserverRAM, UsedMemoryIsTotalLessAvailable) {
    auto s = procfs::ProcMemoryStatistics(kFixtures + "/meminfo", kFixtures + "/block").memoryStatistics();
    auto v = ObserverRAM::ramInfo(*s);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->total, 16303616 * kKiBInGiB);
    EXPECT_DOUBLE_EQ(v->free, 1054720 * kKiBInGiB);
    EXPECT_DOUBLE_EQ(v->appMemory, (3670016 + 524288) * kKiBInGiB);
    EXPECT_DOUBLE_EQ(v->compressed, 262144 * kKiBInGiB + 4.0 / 1024);
    EXPECT_DOUBLE_EQ(v->cachedFiles, (3145728 + 4194304) * kKiBInGiB);
    EXPECT_NEAR(v->appMemory + v->wired + v->compressed, (16303616 - 9437184) * kKiBInGiB, 1e-9);
}

TEST(ObserverRAM, EdgeFigures) {
    // Without MemAvailable (old kernels) the estimate free + file pages + reclaimable slab.
    procfs::MemoryStatistics old;
    old.memTotal = 1000 << 20;
    old.memFree = 100 << 20;
    old.activeFile = 200 << 20;
    old.inactiveFile = 100 << 20;
    old.sReclaimable = 100 << 20;
    old.anonPages = 300 << 20;
    auto v = ObserverRAM::ramInfo(old);
    ASSERT_TRUE(v);
    EXPECT_NEAR((v->appMemory + v->wired) * 1024, 500, 1e-9);
    // Programs hold more than the kernel counts as used: wired is 0, never negative.
    procfs::MemoryStatistics odd = old;
    odd.hasMemAvailable = true;
    odd.memAvailable = 900 << 20;
    v = ObserverRAM::ramInfo(odd);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->wired, 0);
    // An unreadable file gives total 0: no sample.
    EXPECT_FALSE(ObserverRAM::ramInfo(procfs::MemoryStatistics{}));
}

TEST(ObserverRAM, TicksPublishSamplesAndSkipEmptyReadings) {
    auto timer = std::make_shared<ManualTimer>();
    auto source = std::make_shared<FixedStatistics>();
    auto observer = ObserverRAM::make(timer, source);
    EXPECT_EQ(timer->repeating, 2);
    EXPECT_EQ(timer->deadline, 0);
    std::vector<RAMInfoPtr> samples;
    auto sub = observer->didChangeRamInfo().sink([&](const RAMInfoPtr& info) { samples.push_back(info); });

    source->value = procfs::ProcMemoryStatistics(kFixtures + "/meminfo", kFixtures + "/block").memoryStatistics();
    timer->fire();
    source->value = std::nullopt;
    timer->fire();
    source->value = procfs::MemoryStatistics{};
    timer->fire();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(observer->ramInfoList().size(), 1u);
    EXPECT_DOUBLE_EQ(samples[0]->total(), 16303616 * kKiBInGiB);
    timer->release();
}
