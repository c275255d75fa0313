/*
 * Tests Color::fromHex, withOpacity and Palette::qcolor. The cases pin how fromHex trims
 * non-alphanumeric characters from both ends. What is left is counted in user-perceived characters
 * to pick the 3, 6 or 8 digit form. Hex digits are read up to the first other character, and any
 * other length gives one fixed colour.
 */
#include <gtest/gtest.h>

#include <QString>

#include "views/Color.h"

namespace {

struct HexCase {
    const char* name;
    QString text;
    int red, green, blue, alpha;  // out of 255
};

class ColorFromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, ConvertsToComponentsOutOf255) {
    const auto& c = GetParam();
    Color color = Color::fromHex(c.text);
    EXPECT_DOUBLE_EQ(color.red, c.red / 255.0);
    EXPECT_DOUBLE_EQ(color.green, c.green / 255.0);
    EXPECT_DOUBLE_EQ(color.blue, c.blue / 255.0);
    EXPECT_DOUBLE_EQ(color.opacity, c.alpha / 255.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFromHex,
    ::testing::Values(
        HexCase{"SixDigits", "BDA6FF", 189, 166, 255, 255},
        HexCase{"NumberSignTrimmed", "#BDA6FF", 189, 166, 255, 255},
        HexCase{"BlanksTrimmed", "  BDA6FF\t\n", 189, 166, 255, 255},
        HexCase{"PunctuationBothEnds", "#(BDA6FF);", 189, 166, 255, 255},
        HexCase{"LowerCase", "bda6ff", 189, 166, 255, 255},
        HexCase{"ThreeDigitsDoubled", "abc", 170, 187, 204, 255},
        HexCase{"EightDigitsAlphaFirst", "80FF0000", 255, 0, 0, 128},
        HexCase{"FiveDigitsFallback", "12345", 1, 1, 0, 1},
        HexCase{"EmptyFallback", "", 1, 1, 0, 1},
        HexCase{"LoneNumberSignFallback", "#", 1, 1, 0, 1},
        HexCase{"SevenDigitsFallback", "1234567", 1, 1, 0, 1},
        HexCase{"NoHexDigitIsBlack", "zzzzzz", 0, 0, 0, 255},
        HexCase{"DigitsUpToFirstOther", "12GG00", 0, 0, 18, 255},
        HexCase{"PrefixSkipped", "0x12AB", 0, 18, 171, 255},
        HexCase{"UpperPrefixSkipped", "0X12AB", 0, 18, 171, 255},
        // A blank inside stays and counts: six characters, digits read up to the blank.
        HexCase{"InnerBlankStays", "AB CDE", 0, 0, 171, 255},
        // Letters of other scripts are alphanumeric: not trimmed, counted once each.
        HexCase{"OtherScriptLettersCounted", QString::fromUtf8("ABC\u00e9\u00e9\u00e9"), 0, 10, 188, 255},
        // One user-perceived character made of two code points counts once.
        HexCase{"CombiningMarkCountsOnce", QString::fromUtf8("ab" "e\u0301"), 170, 187, 238, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorOpacity, MultipliesOpacityAndKeepsComponents) {
    Color disc = Color::fromHex("A561DE").withOpacity(0.1);
    EXPECT_DOUBLE_EQ(disc.red, 0xA5 / 255.0);
    EXPECT_DOUBLE_EQ(disc.green, 0x61 / 255.0);
    EXPECT_DOUBLE_EQ(disc.blue, 0xDE / 255.0);
    EXPECT_DOUBLE_EQ(disc.opacity, 0.1);
    // Alpha 0x80 is 128/255, and halving it gives 64/255.
    EXPECT_DOUBLE_EQ(Color::fromHex("80FF0000").withOpacity(0.5).opacity, 64 / 255.0);
}

TEST(ColorOpacity, QColorCarriesComponentsAndOpacity) {
    QColor grid = Palette::qcolor("DDE0ED", 0.85);
    EXPECT_EQ(grid.red(), 0xDD);
    EXPECT_EQ(grid.green(), 0xE0);
    EXPECT_EQ(grid.blue(), 0xED);
    EXPECT_NEAR(grid.alphaF(), 0.85, 1.0 / 255);
}

}  // namespace
