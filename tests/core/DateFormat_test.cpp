/*
 * Checks formatDate's three styles at a fixed UTC instant, and that localNowString follows the
 * local wall clock under a fixed TZ setting.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/DateFormat.h"

// The 42 ms shows up only in the compact timestamp, as its last three digits "042".
TEST(DateFormat, PatternsInUtc) {
    // 2025-03-05 12:07:09.042 UTC
    Date date = std::chrono::system_clock::from_time_t(1741176429) + std::chrono::milliseconds(42);
    EXPECT_EQ(formatDate(DateFormatStyle::dateTime, date), "2025-03-05 12:07:09");
    EXPECT_EQ(formatDate(DateFormatStyle::shortDate, date), "05-03-2025");
    EXPECT_EQ(formatDate(DateFormatStyle::compactTimestamp, date), "20250305120709042");
}

TEST(DateFormat, LocalNowStringIsTheLocalWallClock) {
    setenv("TZ", "EET-2", 1);  // two hours east of GMT, no daylight saving
    // tzset makes the C library reread TZ so localtime_r uses the new zone.
    tzset();
    auto wallClock = [] {
        std::time_t t = std::time(nullptr);
        std::tm local {};
        localtime_r(&t, &local);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
        return std::string(buffer);
    };
    // Taking the wall clock before and after the call lets a minute rollover between them still
    // match one of the two.
    std::string before = wallClock();
    std::string text = localNowString(DateFormatStyle::dateTime);
    std::string after = wallClock();
    // TZ is restored before the checks so later tests see the default zone.
    unsetenv("TZ");
    tzset();
    EXPECT_EQ(text.size(), 19u);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // Only the first 16 characters are compared, which is precision to the minute.
    EXPECT_TRUE(text.substr(0, 16) == before || text.substr(0, 16) == after) << text;
}
