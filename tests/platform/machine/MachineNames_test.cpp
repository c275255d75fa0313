/*
 * Checks readHardwareModel and readCpuBrand against fixture folders and cpuinfo copies in the test
 * sources. The model comes from the DMI fixture, or else from the device-tree one. The CPU brand
 * is checked for each architecture, and a missing path gives nullopt.
 */
#include <gtest/gtest.h>

#include "platform/machine/MachineNames.h"

namespace {
// ORVELIN_TEST_SOURCE_DIR is a compile-time definition.
const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/machine/fixtures";
}

TEST(MachineNames, HardwareModelFromDmiElseDeviceTreeElseNothing) {
    EXPECT_EQ(machine::readHardwareModel(kFixtures + "/dmi"), "MacBookPro11,1");
    // The device tree's string ends with a zero byte, which is not part of the model.
    EXPECT_EQ(machine::readHardwareModel(kFixtures + "/devicetree"), "Raspberry Pi 4 Model B Rev 1.4");
    EXPECT_EQ(machine::readHardwareModel(kFixtures + "/absent"), std::nullopt);
}

TEST(MachineNames, CpuBrandPerArchitecture) {
    struct Case {
        const char* file;
        std::optional<std::string> brand;
    } cases[] = {
        {"cpuinfo_x86", "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz"},
        {"cpuinfo_power", "POWER9 (architected), altivec supported"},
        {"cpuinfo_arm64", std::nullopt},
        {"absent", std::nullopt},
    };
    // Streaming c.file names the failing case in the message.
    for (const auto& c : cases) EXPECT_EQ(machine::readCpuBrand(kFixtures + "/" + c.file), c.brand) << c.file;
}
