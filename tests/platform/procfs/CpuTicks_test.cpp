/*
 * Tests ProcStatCpuTicks against a /proc/stat fixture. The aggregate "cpu" line's columns are
 * folded into four CpuTicks values; a missing file, a per-CPU line or too few columns gives
 * nullopt.
 */
#include <gtest/gtest.h>

#include "platform/procfs/CpuTicks.h"

using procfs::CpuTicks;

namespace {
const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/procfs/fixtures";
}

TEST(ProcStatCpuTicks, MapsTheAggregateLine) {
    // user nice system idle iowait irq softirq steal guest guest_nice
    //  8398  17  3698 427621  373   6   158    30    50     3
    auto ticks = procfs::ProcStatCpuTicks(kFixtures + "/proc_stat_2").cpuTicks();
    ASSERT_TRUE(ticks);
    // System 3862 = system + irq + softirq and idle 427994 = idle + iowait; steal and the guest
    // columns are left out.
    EXPECT_EQ(*ticks, (CpuTicks{8398, 3698 + 6 + 158, 427621 + 373, 17}));
    EXPECT_EQ(procfs::ProcStatCpuTicks(kFixtures + "/absent").cpuTicks(), std::nullopt);
    EXPECT_EQ(procfs::ProcStatCpuTicks::parse("cpu0 1 2 3 4 5 6 7"), std::nullopt);
    EXPECT_EQ(procfs::ProcStatCpuTicks::parse("cpu  1 2 3"), std::nullopt);
}
