#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <thread>

#include "core/AppError.h"
#include "core/FileManager.h"
#include "core/FolderPaths.h"
#include "statistics/RepositoryApplicationStatisticsItem.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "statistics/RepositorySQLiteUrlStatistics.h"
#include "statistics/RepositoryUrlStatisticsItem.h"
#include "statistics/StatisticsDatabase.h"
#include "StatisticsFixtures.h"
#include "support/TestSupport.h"

namespace {

// Rows are read back through a connection of their own, the way the companion
// application does.
using testsupport::queryStats;

class RepositorySQLiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(QString::fromStdString(FolderPaths::base()));
        applications.createTable();
        urls.createTable();
    }
    testsupport::ScopedHome home;
    RepositorySQLiteApplicationStatistics applications;
    RepositorySQLiteUrlStatistics urls;
};

}  // namespace

TEST_F(RepositorySQLiteTest, CreatesBothTablesWithTheSchemaAndKeepsThemOnASecondStart) {
    auto schema = queryStats("SELECT sql FROM sqlite_master WHERE type = 'table' AND name LIKE 'stats_%' ORDER BY name");
    ASSERT_EQ(schema.size(), 2u);
    // SQLite keeps the statement as given, without its "IF NOT EXISTS"; the companion
    // application reads these tables, so the texts are fixed to the character.
    EXPECT_EQ(schema[0][0],
              "CREATE TABLE `stats_application` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `create_time` TEXT, "
              "`category` TEXT, `name` TEXT, `time_use` DOUBLE, `time_non_use` DOUBLE)");
    EXPECT_EQ(schema[1][0],
              "CREATE TABLE `stats_url` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `create_time` TEXT, `category` TEXT, "
              "`browser` TEXT, `domain` TEXT, `url` TEXT, `time_use` DOUBLE, `time_non_use` DOUBLE)");
    EXPECT_EQ(queryStats("PRAGMA table_info(stats_url)").size(), 8u);
    auto columns = queryStats("PRAGMA table_info(stats_application)");
    std::vector<std::string> names;
    for (auto& c : columns) names.push_back(c[1]);
    EXPECT_EQ(names, (std::vector<std::string>{"id", "create_time", "category", "name", "time_use", "time_non_use"}));

    applications.save(RepositoryApplicationStatisticsItem("2025-03-05 14:07:09", "DEV", "xterm", 1, 0));
    RepositorySQLiteApplicationStatistics second;
    second.createTable();
    EXPECT_EQ(queryStats("SELECT count(*) FROM stats_application")[0][0], "1");
}

TEST_F(RepositorySQLiteTest, StoresTextsUnchangedAndTimesRoundedToSixDecimals) {
    applications.save(RepositoryApplicationStatisticsItem("2025-03-05 14:07:09", "APP", "it's \"quoted\"; DROP", 12.3456789,
                                                          0.0000004));
    urls.save(RepositoryUrlStatisticsItem("2025-03-05 14:07:10", "SITE", "Firefox", "o'reilly.com",
                                          "https://o'reilly.com/?q=\"x\"", 3.0000005, 1.5));
    auto app = queryStats("SELECT id, create_time, category, name, time_use, time_non_use FROM stats_application");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0], (std::vector<std::string>{"1", "2025-03-05 14:07:09", "APP", "it's \"quoted\"; DROP", "12.345679", "0.0"}));
    auto url = queryStats("SELECT browser, domain, url, time_use, time_non_use FROM stats_url");
    ASSERT_EQ(url.size(), 1u);
    EXPECT_EQ(url[0], (std::vector<std::string>{"Firefox", "o'reilly.com", "https://o'reilly.com/?q=\"x\"", "3.000001", "1.5"}));
}

TEST_F(RepositorySQLiteTest, RowLandsWhileAnotherConnectionHoldsTheLockForASecond) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StatisticsDatabase::path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(applications.save(RepositoryApplicationStatisticsItem("t", "APP", "xterm", 1, 0)));
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(queryStats("SELECT count(*) FROM stats_application")[0][0], "1");
}

TEST_F(RepositorySQLiteTest, DeletedDatabaseGetsItsTableBackAtTheNextSave) {
    QFile::remove(QString::fromStdString(StatisticsDatabase::path()));
    applications.save(RepositoryApplicationStatisticsItem("t", "APP", "xterm", 1, 0));
    urls.save(RepositoryUrlStatisticsItem("t", "SITE", "Firefox", "example.org", "https://example.org/", 1, 0));
    EXPECT_EQ(queryStats("SELECT name FROM stats_application"), (std::vector<std::vector<std::string>>{{"xterm"}}));
    EXPECT_EQ(queryStats("SELECT domain FROM stats_url"), (std::vector<std::vector<std::string>>{{"example.org"}}));
}

TEST_F(RepositorySQLiteTest, ForeignTableThatRejectsTheInsertIsReportedAsNotCorrectQuery) {
    QFile::remove(QString::fromStdString(StatisticsDatabase::path()));
    sqlite3* db = nullptr;
    sqlite3_open(StatisticsDatabase::path().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE stats_application (id INTEGER PRIMARY KEY, other TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    try {
        applications.save(RepositoryApplicationStatisticsItem("t", "APP", "xterm", 1, 0));
        FAIL() << "the insert went through";
    } catch (const AppError& error) {
        EXPECT_EQ(error.errorDescription(),
                  std::string("Query not correct: ") + RepositorySQLiteApplicationStatistics::kInsertStatement);
    }
}

TEST_F(RepositorySQLiteTest, MissingBaseFolderThrowsNotOpenAndCreatesNoFile) {
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    auto expectNotOpen = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const AppError& error) {
            EXPECT_EQ(error.errorDescription(), "Data base not opening");
        }
    };
    expectNotOpen([&] { applications.createTable(); });
    expectNotOpen([&] { applications.save(RepositoryApplicationStatisticsItem("t", "APP", "xterm", 1, 0)); });
    expectNotOpen([&] { urls.save(RepositoryUrlStatisticsItem("t", "SITE", "b", "d", "u", 1, 0)); });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(StatisticsDatabase::path())));
}
