#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "core/Resources.h"
#include "sampling/MacInfo.h"

namespace {

class MacModelName : public ::testing::Test {
protected:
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
    auto id = [](std::string value) { return [value] { return value; }; };
    EXPECT_EQ(macModelName(file, id("MacBookPro11,1")), "MacBook Pro (Retina, 13-inch, Late 2013) ✓");
    EXPECT_EQ(macModelName(file, id("macbookpro11,1")), "Mac");
    EXPECT_EQ(macModelName(file, id("Unknown Device")), "Mac");
}

TEST_F(MacModelName, BadResourcesFallBackToMac) {
    int asked = 0;
    auto identifier = [&] {
        ++asked;
        return std::string("A");
    };
    const char* contents[] = {"{}", R"(["A"])", R"({"A": 1})", "{not json", ""};
    for (const char* content : contents) EXPECT_EQ(macModelName(write(content), identifier), "Mac") << content;
    EXPECT_EQ(macModelName(std::nullopt, identifier), "Mac");
    // No member, no error: the model is never asked for.
    EXPECT_EQ(asked, 0);
}

TEST(MacInfo, ShippedResourceIsAMappingOfTexts) {
    auto file = Resources::path("mac_info", "json");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(macModelName(file, [] { return std::string("MacBookAir8,1"); }), "MacBook Air (Retina, 13-inch, 2018)");
    // The live machine: some text, never empty.
    EXPECT_FALSE(macModelName().empty());
    EXPECT_FALSE(macModelIdentifier().empty());
}

TEST(CpuBrandName, RawBytesBecomeTextOrNothing) {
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
