#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/volumes/MountedVolumes.h"

using volumes::MountedVolumes;

namespace {

const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/volumes/fixtures";

std::string fixtureText(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

MountedVolumes::Paths fixturePaths() {
    return {kFixtures + "/mountinfo", kFixtures + "/sys", kFixtures + "/dev", kFixtures + "/os-release"};
}

}  // namespace

TEST(MountInfo, ParsesFieldsAndEscapes) {
    auto mounts = volumes::parseMountInfo(fixtureText("mountinfo"));
    ASSERT_EQ(mounts.size(), 16u);
    const auto& usb = mounts[12];
    EXPECT_EQ(usb.major, 8u);
    EXPECT_EQ(usb.minor, 17u);
    EXPECT_EQ(usb.mountPoint, "/run/media/ann/DATA DISK");
    EXPECT_EQ(usb.fsType, "exfat");
    EXPECT_EQ(usb.source, "/dev/sdb1");
    EXPECT_EQ(mounts[11].root, "/srv/data");
    // Optional fields ("shared:1") may be absent or several; a short line is skipped.
    EXPECT_TRUE(volumes::parseMountInfo("1 2 3:4 / /x rw - ext4\n").empty());
}

TEST(MountInfo, KeepsOnlyVisibleVolumesWithRootFirst) {
    auto kept = volumes::visibleVolumes(volumes::parseMountInfo(fixtureText("mountinfo")));
    std::vector<std::string> points;
    for (const auto& m : kept) points.push_back(m.mountPoint);
    // Pseudo, in-memory, snap and hidden mounts fall out, and /srv/data binds a folder
    // of the root file system.
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/home", "/run/media/ann/DATA DISK", "/mnt/nas", "/media/ann/CARD"}));

    // A container's root is an overlay: still the volume at "/"; the last mount over "/"
    // is the one in use.
    auto container = volumes::visibleVolumes(volumes::parseMountInfo(
        "1 0 0:30 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:31 / / rw - overlay overlay rw\n"
        "3 2 0:32 / /proc rw - proc proc rw\n"));
    ASSERT_EQ(container.size(), 1u);
    EXPECT_EQ(container[0].fsType, "overlay");
}

TEST(MountedVolumes, RecordsFromTheFixtureMachine) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> capacities = {
        {"/", {500107862016, 100000000000}},
        {"/home", {1000, 400}},
        {"/run/media/ann/DATA DISK", {64000000000, 32000000000}},
        {"/media/ann/CARD", {2000, 1000}},
    };
    MountedVolumes source(fixturePaths(), [&](const volumes::MountEntry& mount, std::int64_t& total,
                                              std::int64_t& available) {
        auto found = capacities.find(mount.mountPoint);
        if (found == capacities.end()) return ETIMEDOUT;  // the stale share
        total = found->second.first;
        available = found->second.second;
        return 0;
    });
    auto records = source.mountedVolumes();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 5u);
    struct Expected {
        const char* url;
        const char* name;
        bool internal;
        const char* identifier;
    } expected[] = {
        {"file:///", "Debian GNU/Linux", true, "259:2"},
        {"file:///home/", "home", true, "254:0"},                              // LUKS/LVM on the NVMe disk
        {"file:///run/media/ann/DATA DISK/", "DATA DISK", false, "8:17"},  // USB, though not removable
        {"file:///mnt/nas/", "nas", false, "0:50"},
        {"file:///media/ann/CARD/", "CARD", false, "8:33"},  // removable
    };
    for (std::size_t i = 0; i < records->size(); ++i) {
        const auto& r = (*records)[i];
        EXPECT_EQ(r.url, expected[i].url);
        EXPECT_EQ(r.name, expected[i].name) << r.url;
        EXPECT_EQ(r.isInternal, expected[i].internal) << r.url;
        EXPECT_EQ(r.identifier, expected[i].identifier) << r.url;
    }
    EXPECT_EQ((*records)[0].totalCapacity, 500107862016);
    EXPECT_EQ((*records)[0].availableCapacity, 100000000000);
    EXPECT_TRUE((*records)[3].error.has_value());
    EXPECT_FALSE((*records)[3].totalCapacity.has_value());

    MountedVolumes missing({kFixtures + "/absent", kFixtures + "/sys", kFixtures + "/dev", kFixtures + "/os-release"},
                           MountedVolumes::capacityOf);
    EXPECT_FALSE(missing.mountedVolumes());
}

TEST(MountedVolumes, CapacityWithTimeoutGivesStatvfsFigures) {
    std::int64_t total = 0, available = 0, directTotal = 0, directAvailable = 0;
    ASSERT_EQ(MountedVolumes::capacityWithTimeout(kFixtures, total, available, std::chrono::seconds(5)), 0);
    ASSERT_EQ(MountedVolumes::capacityNow(kFixtures, directTotal, directAvailable), 0);
    EXPECT_EQ(total, directTotal);
    EXPECT_GT(total, 0);
    EXPECT_EQ(MountedVolumes::capacityWithTimeout(kFixtures + "/absent", total, available, std::chrono::seconds(5)),
              ENOENT);
    // Back to back: the first call is no longer pending when the second one starts.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(MountedVolumes::capacityWithTimeout(kFixtures, total, available, std::chrono::seconds(5)), 0);
}
