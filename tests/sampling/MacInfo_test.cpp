/*
 * Checks three parts of machine naming: looking a Mac's full name up in the mac_info JSON
 * resource, turning raw CPU brand bytes into text, and building the model line from firmware
 * files. macInfoName takes an optional resource path and a callable that yields the model
 * identifier, so a test can count whether the identifier is ever requested. The firmware test
 * builds a fake root for each machine, reads the identifier and the hardware names from it through
 * the machine reader, and hands both, with a fallback word, to macModelName.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/Resources.h"
#include "sampling/MacInfo.h"

namespace {

class MacModelName : public ::testing::Test {
protected:
    // Every call writes the same file name in the fixture's directory, so a later call replaces
    // the earlier content and returns the same path; the unnamed ofstream is closed at the end of
    // the statement, before the path is read.
    std::string write(const std::string& content) {
        std::string path = dir_.filePath("mac_info.json").toStdString();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(MacModelName, LooksTheIdentifierUpExactly) {
    std::string file = write(R"({"MacBookPro11,1": "MacBook Pro (Retina, 13-inch, Late 2013) ✓", "Other": "x"})");
    // Wraps a fixed text in a callable of the kind macInfoName asks for.
    auto id = [](std::string value) { return [value] { return value; }; };
    // The value comes back untouched, check mark included, while the lowercase and unknown keys
    // below give nothing, so the lookup is exact and case-sensitive.
    EXPECT_EQ(macInfoName(file, id("MacBookPro11,1")), "MacBook Pro (Retina, 13-inch, Late 2013) ✓");
    EXPECT_EQ(macInfoName(file, id("macbookpro11,1")), std::nullopt);
    EXPECT_EQ(macInfoName(file, id("Unknown Device")), std::nullopt);
}

TEST_F(MacModelName, BadResourcesKnowNoMac) {
    int asked = 0;
    auto identifier = [&] {
        ++asked;
        return std::string("A");
    };
    // An empty object, an array, a matching key with a number for its value, malformed JSON and an
    // empty file.
    const char* contents[] = {"{}", R"(["A"])", R"({"A": 1})", "{not json", ""};
    for (const char* content : contents) EXPECT_EQ(macInfoName(write(content), identifier), std::nullopt) << content;
    // No path at all gives nothing as well; with the five files this keeps the counter at zero, so
    // even the matching key in {"A": 1} is rejected before the identifier is asked for.
    EXPECT_EQ(macInfoName(std::nullopt, identifier), std::nullopt);
    // No member, no error: the model is never asked for.
    EXPECT_EQ(asked, 0);
}

TEST(MacInfo, ShippedResourceIsAMappingOfTexts) {
    auto file = Resources::path("mac_info", "json");
    ASSERT_TRUE(file.has_value());
    // A real identifier maps to its full name, so the shipped file parses as a mapping of texts.
    EXPECT_EQ(macInfoName(file, [] { return std::string("MacBookAir8,1"); }), "MacBook Air (Retina, 13-inch, 2018)");
    // The live machine: some text, never empty.
    EXPECT_FALSE(macModelName().empty());
    EXPECT_FALSE(macModelIdentifier().empty());
}

TEST(CpuBrandName, RawBytesBecomeTextOrNothing) {
    // Text ends at the first NUL (the explicit length keeps the bytes after it), a two-byte string
    // that is not accepted as text gives nothing, and so do an empty string and no reading.
    struct Case {
        std::optional<std::string> raw;
        std::optional<std::string> brand;
    } cases[] = {
        {std::string("Intel(R) Xeon(R) Processor"), std::string("Intel(R) Xeon(R) Processor")},
        {std::string("AMD Ryzen\0junk", 14), std::string("AMD Ryzen")},
        {std::string("\xC3\x28", 2), std::nullopt},
        {std::string(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cpuBrandName(c.raw), c.brand);
}

namespace {

// One machine's firmware files below a root that stands for /.
struct Firmware {
    const char* name;
    std::map<std::string, std::string> files;  // path below the root -> content
    const char* line;
};

}  // namespace

// The model line of each kind of machine, from its DMI (or device tree) files through
// the firmware reader: what hostnamectl names it, a Mac by mac_info, else the neutral word.
TEST(ModelLine, EachMachineIsNamedAsItsFirmwareNamesIt) {
    const std::string dmi = "sys/class/dmi/id/";
    // LENOVO is written Lenovo and names its model by product_version unless that says 'Not
    // Specified'; when the model already holds the vendor's name, as with VMware, the vendor is
    // not prepended; placeholder texts, in any letter case, give way to the board's names; with
    // nothing real left, or no files, the fallback word remains.
    const Firmware cases[] = {
        {"ThinkPad: the name is in the product version",
         {{dmi + "sys_vendor", "LENOVO\n"}, {dmi + "product_name", "20KHCTO1WW\n"},
          {dmi + "product_version", "ThinkPad X1 Carbon 6th\n"}, {dmi + "board_name", "20KHCTO1WW\n"}},
         "Lenovo ThinkPad X1 Carbon 6th"},
        {"Lenovo without a version: the type number",
         {{dmi + "sys_vendor", "LENOVO\n"}, {dmi + "product_name", "81YM\n"}, {dmi + "product_version", "Not Specified\n"}},
         "Lenovo 81YM"},
        {"Dell", {{dmi + "sys_vendor", "Dell Inc.\n"}, {dmi + "product_name", "XPS 13 9370\n"}, {dmi + "product_version", "\n"}},
         "Dell Inc. XPS 13 9370"},
        {"a Mac that mac_info knows",
         {{dmi + "sys_vendor", "Apple Inc.\n"}, {dmi + "product_name", "MacBookAir8,1\n"}, {dmi + "product_version", "1.0\n"}},
         "MacBook Air (Retina, 13-inch, 2018)"},
        {"a Mac that mac_info does not know",
         {{dmi + "sys_vendor", "Apple Inc.\n"}, {dmi + "product_name", "MacBookPro99,9\n"}}, "Apple Inc. MacBookPro99,9"},
        {"QEMU",
         {{dmi + "sys_vendor", "QEMU\n"}, {dmi + "product_name", "Standard PC (Q35 + ICH9, 2009)\n"},
          {dmi + "product_version", "pc-q35-7.2\n"}},
         "QEMU Standard PC (Q35 + ICH9, 2009)"},
        {"VirtualBox", {{dmi + "sys_vendor", "innotek GmbH\n"}, {dmi + "product_name", "VirtualBox\n"}},
         "innotek GmbH VirtualBox"},
        {"VMware: the vendor's name is in the model's",
         {{dmi + "sys_vendor", "VMware, Inc.\n"}, {dmi + "product_name", "VMware Virtual Platform\n"},
          {dmi + "product_version", "None\n"}},
         "VMware Virtual Platform"},
        {"OEM placeholders: the board's names",
         {{dmi + "sys_vendor", "To Be Filled By O.E.M.\n"}, {dmi + "product_name", "To Be Filled By O.E.M.\n"},
          {dmi + "board_vendor", "ASRock\n"}, {dmi + "board_name", "B450M Pro4\n"}},
         "ASRock B450M Pro4"},
        {"ASUS placeholders",
         {{dmi + "sys_vendor", "System manufacturer\n"}, {dmi + "product_name", "System Product Name\n"},
          {dmi + "board_vendor", "ASUSTeK COMPUTER INC.\n"}, {dmi + "board_name", "PRIME B450M-A\n"}},
         "ASUSTeK COMPUTER INC. PRIME B450M-A"},
        {"a vendor with a placeholder model",
         {{dmi + "sys_vendor", "Gigabyte Technology Co., Ltd.\n"}, {dmi + "product_name", "Default string\n"},
          {dmi + "board_name", "B550 AORUS ELITE\n"}},
         "Gigabyte Technology Co., Ltd. B550 AORUS ELITE"},
        {"placeholders only",
         {{dmi + "sys_vendor", "Default string\n"}, {dmi + "product_name", "default string\n"},
          {dmi + "board_vendor", "O.E.M.\n"}, {dmi + "board_name", "Not Applicable\n"}},
         "Computer"},
        {"Raspberry Pi: the device tree", {{"proc/device-tree/model", std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31)}},
         "Raspberry Pi 4 Model B Rev 1.4"},
        {"a board with the device tree only under /sys",
         {{"sys/firmware/devicetree/base/model", std::string("Pine64 PinePhone (1.2)\0", 23)}}, "Pine64 PinePhone (1.2)"},
        {"none", {}, "Computer"},
    };
    const auto models = Resources::path("mac_info", "json");
    ASSERT_TRUE(models.has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root per case keeps one machine's files out of the next.
        QTemporaryDir root;
        for (const auto& [path, content] : c.files) {
            const std::string file = root.filePath(QString::fromStdString(path)).toStdString();
            // Paths such as sys/class/dmi/id/... need their folders before the file can be
            // created.
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            std::ofstream(file, std::ios::binary) << content;
        }
        const std::string at = root.path().toStdString();
        // Reads the identifier from the fake root only when asked, with a default when no model is
        // found.
        auto identifier = [&] { return machine::readHardwareModel(at).value_or("Unknown Device"); };
        // The mac_info name wins when there is one, else the firmware names from the same root,
        // else "Computer", as the known Mac, unknown Mac and empty cases show.
        EXPECT_EQ(macModelName(macInfoName(models, identifier), machine::readHardwareNames(at), "Computer"), c.line);
    }
}
