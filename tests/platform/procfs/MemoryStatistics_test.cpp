#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/procfs/MemoryStatistics.h"

using procfs::MeminfoFields;
using procfs::ProcMemoryStatistics;

namespace {

const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/procfs/fixtures";
constexpr std::uint64_t kKiB = 1024;

std::string fixtureText(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ProcMemoryStatistics, ReadsMeminfoFieldsAndZram) {
    MeminfoFields fields = ProcMemoryStatistics::parseMeminfo(fixtureText("meminfo"));
    EXPECT_EQ(fields.memTotal, 16303616 * kKiB);
    EXPECT_EQ(fields.active, 6291456 * kKiB);  // "Active", not "Active(anon)"
    EXPECT_EQ(fields.activeFile, 3145728 * kKiB);
    EXPECT_EQ(fields.zswap, 262144 * kKiB);
    EXPECT_TRUE(fields.hasMemAvailable);
    // Two zram devices use 1 MiB and 3 MiB; the block device without mm_stat adds nothing.
    auto s = ProcMemoryStatistics(kFixtures + "/meminfo", kFixtures + "/block").memoryStatistics();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->compressed, 262144 * kKiB + (4u << 20));
    EXPECT_FALSE(ProcMemoryStatistics(kFixtures + "/absent").memoryStatistics());
}

TEST(ProcMemoryStatistics, UsedMemoryIsTotalLessAvailable) {
    auto s = ProcMemoryStatistics(kFixtures + "/meminfo", kFixtures + "/block").memoryStatistics();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->total, 16303616 * kKiB);
    EXPECT_EQ(s->free, 1054720 * kKiB);
    EXPECT_EQ(s->active, 6291456 * kKiB);
    EXPECT_EQ(s->appMemory, (3670016 + 524288) * kKiB);
    EXPECT_EQ(s->cachedFiles, (3145728 + 4194304) * kKiB);
    EXPECT_EQ(s->appMemory + s->wired + s->compressed, (16303616 - 9437184) * kKiB);
}

TEST(ProcMemoryStatistics, EdgeFigures) {
    // Without MemAvailable (old kernels) the estimate free + file pages + reclaimable slab.
    MeminfoFields old;
    old.memTotal = 1000 << 20;
    old.memFree = 100 << 20;
    old.activeFile = 200 << 20;
    old.inactiveFile = 100 << 20;
    old.sReclaimable = 100 << 20;
    old.anonPages = 300 << 20;
    auto s = ProcMemoryStatistics::statistics(old);
    EXPECT_EQ(s.appMemory + s.wired, 500u << 20);
    // Programs hold more than the kernel counts as used: wired is 0, never negative.
    MeminfoFields odd = old;
    odd.hasMemAvailable = true;
    odd.memAvailable = 900 << 20;
    EXPECT_EQ(ProcMemoryStatistics::statistics(odd).wired, 0u);
    // An empty file gives total 0.
    EXPECT_EQ(ProcMemoryStatistics::statistics(MeminfoFields{}).total, 0u);
}
