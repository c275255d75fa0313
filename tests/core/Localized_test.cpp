/*
 * Tests the strings-table parser, lookup by key through make and the named accessors, and
 * loadTables' fallback along a list of language codes.
 */
#include <gtest/gtest.h>

#include "core/Localized.h"

TEST(Localized, StringsTableParsingAndLookup) {
    // The input mixes a block comment, a line comment, escaped quotes and a last entry with no
    // spaces and no closing semicolon.
    auto table = Localized::parseStringsTable(
        "/* comment */\n\"a\" = \"A\";\n// line comment\n\"quote\" = \"say \\\"hi\\\"\";\n\"b\"=\"B\"");
    EXPECT_EQ(table.at("a"), "A");
    EXPECT_EQ(table.at("quote"), "say \"hi\"");
    EXPECT_EQ(table.at("b"), "B");
    // A key with no entry comes back unchanged.
    EXPECT_EQ(Localized::make("aKeyNobodyTranslates"), "aKeyNobodyTranslates");
    EXPECT_EQ(Localized::make("Avaliable"), "Avaliable") << "keys compare exactly, case included";
}

TEST(Localized, EnglishTableAnswersTheKeysAndThreeUsedTextsAgree) {
    // The test runs with the development language unless the machine says otherwise.
    EXPECT_FALSE(Localized::GB().empty());
    // Three different keys are expected to share one translated text.
    EXPECT_EQ(Localized::used(), Localized::ramUsed());
    EXPECT_EQ(Localized::ramUsed(), Localized::diskUsed());
    EXPECT_EQ(Localized::make("catMusic"), Localized::catMusic());
}

TEST(Localized, ASecondLanguageAnswersItsOwnTextsAndFallsBackToEnglish) {
    // The list is ordered by preference. Keys missing from the German table fall back to English.
    auto german = Localized::loadTables({"de-DE", "de", "en"});
    EXPECT_EQ(german.at("quit"), "Beenden");
    auto english = Localized::loadTables({"en"});
    EXPECT_EQ(english.at("quit"), "Quit");
    // "xx" has no table, so the lookup continues with "en".
    auto unknown = Localized::loadTables({"xx", "en"});
    EXPECT_EQ(unknown.at("quit"), "Quit");
    // Every key the program looks up has an English entry.
    for (const char* key : {"systemMonitoring", "settings", "quit", "CPU", "RAM", "network", "connectedDevices",
                            "noConnectedDevices", "used", "avaliable", "user", "system", "appMemory", "reservedMemory",
                            "compressedMemory", "availableMemory", "noData", "scanning", "showDetails",
                            "catApplications", "catArchives", "catDocuments", "catImages", "catMusic", "catVideos",
                            "catOther", "catAvailable", "catUnknown", "download", "upload", "GB", "MB", "sec",
                            "ORVELIN Deradar", "No Data", "computer"}) {
        // Every listed key must be present in both the English and the German tables.
        EXPECT_TRUE(english.count(key)) << key;
        EXPECT_TRUE(german.count(key)) << key;
    }
}
