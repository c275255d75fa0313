/*
 * Verifies that localized text tables are parsed and looked up by exact key, that tables are
 * loaded for a list of languages in order of preference, and that accessors for single keys agree
 * with the table. It also checks the date styles formatted in UTC and the current time formatted
 * in the local zone.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/DateFormat.h"
#include "core/Localized.h"

TEST(Localized, StringsTableParsingAndLookup) {
    // The text mixes a block comment, a line comment, escaped quotes inside a value, and a last
    // pair written without spaces or a closing semicolon.
    auto table = Localized::parseStringsTable(
        "/* comment */\n\"a\" = \"A\";\n// line comment\n\"quote\" = \"say \\\"hi\\\"\";\n\"b\"=\"B\"");
    EXPECT_EQ(table.at("a"), "A");
    EXPECT_EQ(table.at("quote"), "say \"hi\"");
    EXPECT_EQ(table.at("b"), "B");
    // A key with no entry comes back as the key itself.
    EXPECT_EQ(Localized::make("aKeyNobodyTranslates"), "aKeyNobodyTranslates");
    EXPECT_EQ(Localized::make("Avaliable"), "Avaliable") << "keys compare exactly, case included";
}

TEST(Localized, EnglishTableAnswersTheKeysAndThreeUsedTextsAgree) {
    // The test runs with the development language unless the machine says otherwise.
    EXPECT_FALSE(Localized::GB().empty());
    EXPECT_EQ(Localized::used(), Localized::ramUsed());
    EXPECT_EQ(Localized::ramUsed(), Localized::diskUsed());
    EXPECT_EQ(Localized::make("catMusic"), Localized::catMusic());
}

TEST(Localized, ASecondLanguageAnswersItsOwnTextsAndFallsBackToEnglish) {
    // Languages are tried in the order given, so the German text answers before the English one;
    // the list that starts with the unknown xx still ends in English.
    auto german = Localized::loadTables({"de-DE", "de", "en"});
    EXPECT_EQ(german.at("quit"), "Beenden");
    auto english = Localized::loadTables({"en"});
    EXPECT_EQ(english.at("quit"), "Quit");
    auto unknown = Localized::loadTables({"xx", "en"});
    EXPECT_EQ(unknown.at("quit"), "Quit");
    // Every key the program looks up has an English entry.
    for (const char* key : {"systemMonitoring", "settings", "quit", "CPU", "RAM", "network", "connectedDevices",
                            "noConnectedDevices", "used", "avaliable", "user", "system", "appMemory", "reservedMemory",
                            "compressedMemory", "availableMemory", "noData", "scanning", "showDetails",
                            "catApplications", "catArchives", "catDocuments", "catImages", "catMusic", "catVideos",
                            "catOther", "catAvailable", "catUnknown", "download", "upload", "GB", "MB", "sec",
                            "ORVELIN Deradar", "No Data"}) {
        EXPECT_TRUE(english.count(key)) << key;
        // The German table must hold every key too, whichever of its languages supplies the text.
        EXPECT_TRUE(german.count(key)) << key;
    }
}

// One instant in three styles, formatted in UTC so the machine's zone cannot change the expected
// texts.
TEST(DateFormat, PatternsInUtc) {
    // 2025-03-05 12:07:09.042 UTC
    Date date = std::chrono::system_clock::from_time_t(1741176429) + std::chrono::milliseconds(42);
    EXPECT_EQ(formatDate(DateFormatStyle::dateTime, date), "2025-03-05 12:07:09");
    EXPECT_EQ(formatDate(DateFormatStyle::shortDate, date), "05-03-2025");
    // Milliseconds end the compact form as three digits, so the added 42 ms read 042.
    EXPECT_EQ(formatDate(DateFormatStyle::compactTimestamp, date), "20250305120709042");
}

TEST(DateFormat, LocalNowStringIsTheLocalWallClock) {
    // Setting TZ makes local time differ from UTC, and tzset makes the C library read the new
    // zone.
    setenv("TZ", "EET-2", 1);  // two hours east of GMT, no daylight saving
    tzset();
    auto wallClock = [] {
        std::time_t t = std::time(nullptr);
        std::tm local {};
        localtime_r(&t, &local);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
        return std::string(buffer);
    };
    // The minute can change between these readings, so the text must match the one before or the
    // one after.
    std::string before = wallClock();
    std::string text = localNowString(DateFormatStyle::dateTime);
    std::string after = wallClock();
    unsetenv("TZ");
    // Without this tzset, later local-time calls keep the zone read from TZ.
    tzset();
    // Nineteen characters: four for the year, two for each of the five other fields, and five
    // separators.
    EXPECT_EQ(text.size(), 19u);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_TRUE(text.substr(0, 16) == before || text.substr(0, 16) == after) << text;
}
