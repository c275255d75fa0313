#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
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

// The volume list on the machine layouts users have: which mounts are volumes and what
// they are called. Each row's /dev holds regular files standing for the devices; a
// labelled one is a small ext4 image, read with libblkid as the device itself would be.
TEST(MountedVolumes, VolumesPerLayout) {
    if (std::system("command -v mkfs.ext4 >/dev/null") != 0) GTEST_SKIP() << "mkfs.ext4 (e2fsprogs) is missing";
    const std::string ext4Root = "28 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n";
    const std::string btrfsRoot = "28 1 0:31 /root / rw - btrfs /dev/nvme0n1p2 rw,subvolid=256,subvol=/root\n";
    struct Case {
        const char* layout;
        std::string mountinfo;
        bool udev;                  // /dev/disk/by-label exists (and names sdb1 "USB STICK")
        const char* sdb1Label;      // the label inside the sdb1 image, nullptr: not an image
        std::vector<std::string> volumes;  // url and name of each, in order
    } cases[] = {
        {"ext4 root and home", ext4Root + "44 28 254:0 / /home rw - ext4 /dev/mapper/vg-home rw\n", true, nullptr,
         {"file:/// Debian GNU/Linux", "file:///home/ home"}},
        {"btrfs subvolume home",
         btrfsRoot + "44 28 0:31 /home /home rw - btrfs /dev/nvme0n1p2 rw,subvolid=257,subvol=/home\n"
                     "45 28 0:31 /log /var/log rw - btrfs /dev/nvme0n1p2 rw,subvolid=258,subvol=/log\n",
         true, nullptr, {"file:/// Debian GNU/Linux"}},
        {"btrfs root and a second btrfs disk",
         btrfsRoot + "46 28 0:45 / /mnt/data rw - btrfs /dev/sdb1 rw,subvolid=5,subvol=/\n", true, nullptr,
         {"file:/// Debian GNU/Linux", "file:///mnt/data/ USB STICK"}},
        {"bind mount of the root file system", ext4Root + "45 28 259:2 /srv/data /srv/data rw - ext4 /dev/nvme0n1p2 rw\n",
         true, nullptr, {"file:/// Debian GNU/Linux"}},
        {"bind mount of another device",
         ext4Root + "46 28 8:17 / /mnt/disk rw - ext4 /dev/sdb1 rw\n"
                    "47 28 8:17 /photos /home/ann/Photos rw - ext4 /dev/sdb1 rw\n",
         true, nullptr, {"file:/// Debian GNU/Linux", "file:///mnt/disk/ USB STICK"}},
        {"labelled ext4 without udev", ext4Root + "46 28 8:17 / /mnt/backup rw - ext4 /dev/sdb1 rw\n", false,
         "Back Up", {"file:/// Debian GNU/Linux", "file:///mnt/backup/ Back Up"}},
        {"unlabelled ext4 without udev", ext4Root + "46 28 8:17 / /mnt/backup rw - ext4 /dev/sdb1 rw\n", false, "",
         {"file:/// Debian GNU/Linux", "file:///mnt/backup/ backup"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        QTemporaryDir dir;
        std::string root = dir.path().toStdString();
        std::filesystem::create_directories(root + "/dev/mapper");
        std::ofstream(root + "/mountinfo") << c.mountinfo;
        for (const char* device : {"/dev/nvme0n1p2", "/dev/sdb1", "/dev/mapper/vg-home"}) std::ofstream(root + device);
        if (c.udev) {
            std::filesystem::create_directories(root + "/dev/disk/by-label");
            std::filesystem::create_symlink("../../sdb1", root + "/dev/disk/by-label/USB\\x20STICK");
        }
        if (c.sdb1Label) {
            std::string make = "truncate -s 1M '" + root + "/dev/sdb1' && mkfs.ext4 -q -F " +
                               (*c.sdb1Label ? "-L '" + std::string(c.sdb1Label) + "' " : std::string()) + "'" +
                               root + "/dev/sdb1' 2>/dev/null";
            ASSERT_EQ(std::system(make.c_str()), 0);
        }
        MountedVolumes source({root + "/mountinfo", kFixtures + "/sys", root + "/dev", kFixtures + "/os-release"},
                              [](const volumes::MountEntry&, std::int64_t& total, std::int64_t& available) {
                                  total = 2000;
                                  available = 1000;
                                  return 0;
                              });
        for (int tick = 0; tick < 2; ++tick) {  // the second from what the first kept
            auto records = source.mountedVolumes();
            ASSERT_TRUE(records);
            std::vector<std::string> volumes;
            for (const auto& r : *records) volumes.push_back(r.url + " " + r.name.value_or("?"));
            EXPECT_EQ(volumes, c.volumes);
        }
    }
}
