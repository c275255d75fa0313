#include <gtest/gtest.h>

#include "ManualTimer.h"
#include "sampling/ObserverRAM.h"

namespace {

const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/procfs/fixtures";
constexpr double kKiBInGiB = 1.0 / (1024 * 1024);

class FixedStatistics : public procfs::IMemoryStatistics {
public:
    std::optional<procfs::MemoryStatistics> memoryStatistics() override { return value; }
    std::optional<procfs::MemoryStatistics> value;
};

}  // namespace

TEST(ObserverRAM, EachFigureInGibibytes) {
    procfs::MemoryStatistics s;
    s.total = 16ull << 30;
    s.free = 1ull << 30;
    s.active = 3ull << 29;
    s.inactive = 5ull << 28;
    s.appMemory = 4ull << 30;
    s.wired = 2ull << 30;
    s.compressed = 1ull << 20;
    s.cachedFiles = 7ull << 30;
    auto v = ObserverRAM::ramInfo(s);
    ASSERT_TRUE(v);
    const std::pair<double, double> rows[] = {
        {v->total, 16},       {v->free, 1},  {v->active, 1.5},          {v->inactive, 1.25},
        {v->appMemory, 4},    {v->wired, 2}, {v->compressed, 1.0 / 1024}, {v->cachedFiles, 7},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_DOUBLE_EQ(rows[i].first, rows[i].second) << "row " << i;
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
