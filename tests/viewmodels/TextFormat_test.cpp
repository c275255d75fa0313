/*
 * Pins the texts that TextFormat makes for numbers, percentages, gigabytes, byte counts and
 * speeds. Most tests run under the GermanLocale fixture, where a plain printf prints a comma.
 * TextFormat must still print a point and match printf in the "C" locale digit for digit,
 * including ties, signed zero, nan and inf. The sweep makes each expected text with snprintf after
 * switching LC_NUMERIC to "C", then switches back before calling TextFormat.
 */
#include "viewmodels/TextFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "core/Localized.h"

namespace {

// Runs the test body under a German C library locale, as the Qt application would set it
// from LC_ALL=de_DE.UTF-8, and restores the previous one.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The name is copied into a string at once, because the next setlocale call may overwrite
        // the buffer it points to.
        previous_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/install-deps.sh --tests)";
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", 17.7);
        // The comma check proves the switch took effect, so passing number tests really show
        // independence from the locale.
        ASSERT_STREQ(buffer, "17,70") << "the locale must make a plain printf print a comma";
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

struct NumberCase {
    double value;
    int decimals;
    const char* text;
};

TEST_F(GermanLocale, NumbersFollowPrintfInTheCLocale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {17.7, 2, "17.70"},       {12.4 + 5.3, 0, "18"},      {2.5, 0, "2"},    {3.5, 0, "4"},
        {62.5, 0, "62"},          {0.125, 2, "0.12"},         {0.375, 2, "0.38"}, {-0.001, 2, "-0.00"},
        {-0.0, 2, "-0.00"},       {0.0, 2, "0.00"},           {nan, 2, "nan"},  {-nan, 0, "nan"},
        {inf, 0, "inf"},          {-inf, 2, "-inf"},          {1234567.891, 2, "1234567.89"},
        {1e20, 0, "100000000000000000000"}, {-6.004, 2, "-6.00"}, {100, 2, "100.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFormat::number(c.value, c.decimals), c.text) << c.value << " with " << c.decimals << " decimals";
    }
}

TEST_F(GermanLocale, NumbersMatchPrintfOverASweepOfValues) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> range(-2000, 2000);
    for (int i = 0; i < 20000; ++i) {
        // Quarter steps hit the halfway cases; random values hit everything else.
        const double value = i % 2 ? range(random) : (i - 10000) * 0.125;
        for (int decimals : {0, 2}) {
            // The expected text is made under "C", and the German locale comes back before number
            // runs, so the call sees the comma locale.
            std::setlocale(LC_NUMERIC, "C");
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
            ASSERT_EQ(TextFormat::number(value, decimals), expected) << value;
        }
    }
}

TEST_F(GermanLocale, PercentAndGigabyteTexts) {
    EXPECT_EQ(TextFormat::percentText(17.7, 2), "17.70 %");
    EXPECT_EQ(TextFormat::percentText(2.5, 0), "2 %");
    // 0.0 / 0.0 is a nan, shown as "nan %".
    EXPECT_EQ(TextFormat::percentText(0.0 / 0.0, 0), "nan %");
    EXPECT_EQ(TextFormat::gigabyteText(87.654), "87.65 " + Localized::GB());
    EXPECT_EQ(TextFormat::gigabyteText(-0.004), "-0.00 " + Localized::GB());
}

struct ByteCase {
    std::int64_t bytes;
    const char* text;
};

TEST_F(GermanLocale, ByteCountTextIsPinned) {
    // Counts under 1000 in size stay whole bytes, with "byte" only at ±1. From 1000 up, units step
    // by 1000 with two decimals, so 999999 rounds to "1.00 MB". GB is the largest unit, e.g. 5e12
    // gives "5000.00 GB".
    const ByteCase cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1.00 KB"},
        {1500, "1.50 KB"},
        {999994, "999.99 KB"},
        {999999, "1.00 MB"},
        {1234567, "1.23 MB"},
        {1073741823, "1.07 GB"},
        {4000000000, "4.00 GB"},
        {5000000000000, "5000.00 GB"},
        {-1, "-1 byte"},
        {-999, "-999 bytes"},
        {-1500, "-1.50 KB"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036.85 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextFormat::byteCountText(c.bytes), c.text) << c.bytes;
}

TEST(TextFormat, SpeedTextDividesByThePeriodInIntegers) {
    const std::string sec = "/" + Localized::sec();
    // Every case matches whole-number division by 3: 2 / 3 is 0, giving "Zero KB", and 5 / 3 is 1
    // byte.
    EXPECT_EQ(TextFormat::speedText(2), "Zero KB" + sec);
    EXPECT_EQ(TextFormat::speedText(5), "1 byte" + sec);
    EXPECT_EQ(TextFormat::speedText(3000000), "1.00 MB" + sec);
    EXPECT_EQ(TextFormat::speedText(30000), "10.00 KB" + sec);
    EXPECT_EQ(TextFormat::speedText(4294967295u), "1.43 GB" + sec);  // 1 431 655 765 bytes, no overflow
    EXPECT_EQ(TextFormat::speedText(std::numeric_limits<std::uint64_t>::max()), "6148914691.24 GB" + sec);
}

TEST(TextFormat, PlaceholdersStartWithZero) {
    EXPECT_EQ(TextFormat::zeroSpeed(), "Zero KB/" + Localized::sec());
    EXPECT_EQ(TextFormat::zeroMegabytes(), "Zero " + Localized::MB());
    EXPECT_EQ(TextFormat::zeroGigabytes(), "Zero " + Localized::GB());
}

}  // namespace
