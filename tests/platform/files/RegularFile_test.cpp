/*
 * Tests files::readRegularFile, which returns a file's bytes up to a byte bound, or nothing. The
 * first test plants one kind of object per case at the same path in a temporary folder. Each read
 * must finish within five seconds, and only a regular file, or a followed link to one, may come
 * back. The second test checks that the bound holds at its exact byte. It also checks that /proc
 * files, which report size zero, are still read and are limited by what comes out of them.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "platform/files/RegularFile.h"
#include "support/OutsideData.h"

using files::Links;
using outsidedata::Planted;

namespace {

using Read = std::optional<std::vector<std::uint8_t>>;

// One row of the table: what is planted at the tested path, where a planted link points, and
// whether links are followed.
struct PlantedCase {
    const char* what;
    Planted planted;
    const char* linkTarget;  // relative to the test folder; "" for none
    Links links;
    bool read;               // the valid file's bytes come back
};

}  // namespace

TEST(RegularFile, ReadsOnlyARegularFileWithinTheBoundAndNeverWaitsOnWhatIsPlanted) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string valid = root + "/valid";
    std::ofstream(valid, std::ios::binary) << "settings";
    // A FIFO at a fixed name, which link cases can point at. It is handed to returnsWithin in
    // every case except the FIFO case, where the planted path itself is handed over.
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);

    const PlantedCase cases[] = {
        {"regular file", Planted::none, "", Links::refuse, true},
        {"FIFO", Planted::fifo, "", Links::follow, false},
        {"device", Planted::device, "", Links::follow, false},
        {"directory", Planted::directory, "", Links::follow, false},
        {"huge sparse file", Planted::huge, "", Links::follow, false},
        {"link to a valid file, refused", Planted::link, "valid", Links::refuse, false},
        {"link to a valid file, followed", Planted::link, "valid", Links::follow, true},
        {"link to a FIFO, followed", Planted::link, "fifo", Links::follow, false},
        {"link to a device, followed", Planted::link, "/dev/zero", Links::follow, false},
        {"dangling link, followed", Planted::link, "missing", Links::follow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = root + "/planted";
        // An absolute target such as /dev/zero is kept as it is. A relative one such as "valid"
        // becomes root + "/valid".
        const std::string target = c.linkTarget[0] == '/' ? c.linkTarget : root + "/" + c.linkTarget;
        // The regular-file case writes the same eight bytes as valid, so "settings" comes back
        // whether it is read directly or through a followed link.
        if (c.planted == Planted::none) std::ofstream(path, std::ios::binary) << "settings";
        else ASSERT_TRUE(outsidedata::plant(c.planted, path, target));
        Read result;
        // The five-second limit turns a read that would wait on a FIFO or device into a failed
        // assertion rather than a hung test run.
        ASSERT_TRUE(outsidedata::returnsWithin<Read>(
            std::chrono::seconds(5), [&] { return files::readRegularFile(path, 1 << 20, c.links); }, result,
            c.planted == Planted::fifo ? path : root + "/fifo"));
        if (c.read) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(std::string(result->begin(), result->end()), "settings");
        } else {
            EXPECT_FALSE(result.has_value());
        }
    }
}

TEST(RegularFile, TheBoundHoldsAtItsByteAndKernelFilesWithoutSizeAreRead) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("bounded").toStdString();
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    // The file holds exactly 100 bytes, so a bound of 100 reads it and a bound of 99 refuses it:
    // the bound is inclusive.
    EXPECT_TRUE(files::readRegularFile(path, 100).has_value());
    EXPECT_FALSE(files::readRegularFile(path, 99).has_value());
    // /proc files report size 0: the bound applies to what is read.
    auto status = files::readRegularFile("/proc/self/status", 1 << 20, Links::follow);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(std::string(status->begin(), status->end()).find("Name:"), std::string::npos);
    // An 8-byte bound refuses the file because the status text runs past 8 bytes, even though its
    // reported size is 0.
    EXPECT_FALSE(files::readRegularFile("/proc/self/status", 8, Links::follow).has_value());
}
