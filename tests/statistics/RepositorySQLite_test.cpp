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
#include "statistics/StatisticsWriter.h"
#include <fstream>
#include "statistics/fixtures/StatisticsFixtures.h"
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
    // Rows reach the file on the writer's queue: read them once it is done.
    void written() { ASSERT_TRUE(writer->flush(std::chrono::seconds(10))); }
    static RepositoryApplicationStatisticsItem appRow(const std::string& name) {
        return RepositoryApplicationStatisticsItem("2025-03-05 14:07:09", "APP", name, 1, 0);
    }

    testsupport::ScopedHome home;
    std::shared_ptr<StatisticsWriter> writer = std::make_shared<StatisticsWriter>();
    RepositorySQLiteApplicationStatistics applications{writer};
    RepositorySQLiteUrlStatistics urls{writer};
};

}  // namespace

TEST_F(RepositorySQLiteTest, CreatesBothTablesWithTheSchemaAndKeepsThemOnASecondStart) {
    written();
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
    RepositorySQLiteApplicationStatistics second(writer);
    second.createTable();
    written();
    EXPECT_EQ(queryStats("SELECT count(*) FROM stats_application")[0][0], "1");
}

TEST_F(RepositorySQLiteTest, StoresTextsUnchangedAndTimesRoundedToSixDecimals) {
    applications.save(RepositoryApplicationStatisticsItem("2025-03-05 14:07:09", "APP", "it's \"quoted\"; DROP", 12.3456789,
                                                          0.0000004));
    urls.save(RepositoryUrlStatisticsItem("2025-03-05 14:07:10", "SITE", "Firefox", "o'reilly.com",
                                          "https://o'reilly.com/?q=\"x\"", 3.0000005, 1.5));
    written();
    auto app = queryStats("SELECT id, create_time, category, name, time_use, time_non_use FROM stats_application");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0], (std::vector<std::string>{"1", "2025-03-05 14:07:09", "APP", "it's \"quoted\"; DROP", "12.345679", "0.0"}));
    auto url = queryStats("SELECT browser, domain, url, time_use, time_non_use FROM stats_url");
    ASSERT_EQ(url.size(), 1u);
    EXPECT_EQ(url[0], (std::vector<std::string>{"Firefox", "o'reilly.com", "https://o'reilly.com/?q=\"x\"", "3.000001", "1.5"}));
}

TEST_F(RepositorySQLiteTest, DeletedOrReplacedDatabaseGetsBothTablesBackAtTheNextWrite) {
    written();
    QFile::remove(QString::fromStdString(StatisticsDatabase::path()));
    applications.save(appRow("xterm"));
    written();
    EXPECT_EQ(queryStats("SELECT name FROM stats_application"), (std::vector<std::vector<std::string>>{{"xterm"}}));
    EXPECT_EQ(queryStats("SELECT count(*) FROM sqlite_master WHERE name IN ('stats_application', 'stats_url')")[0][0], "2")
        << "the companion reads both";

    // Another program puts something else there: the rows wait, with the cause named.
    {
        std::ofstream(StatisticsDatabase::path(), std::ios::trunc) << std::string(4096, 'x');
    }
    testing::internal::CaptureStdout();
    applications.save(appRow("one"));
    urls.save(RepositoryUrlStatisticsItem("t", "SITE", "Firefox", "example.org", "https://example.org/", 1, 0));
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data base not writable: file is not a database\n");
    EXPECT_EQ(writer->keptRows(), 2u);
    QFile::remove(QString::fromStdString(StatisticsDatabase::path()));
    written();
    EXPECT_EQ(queryStats("SELECT name FROM stats_application"), (std::vector<std::vector<std::string>>{{"one"}}));
    EXPECT_EQ(queryStats("SELECT domain FROM stats_url"), (std::vector<std::vector<std::string>>{{"example.org"}}));
}

TEST_F(RepositorySQLiteTest, ForeignTableThatRejectsTheInsertGivesUpThatRowAsNotCorrectQuery) {
    written();
    QFile::remove(QString::fromStdString(StatisticsDatabase::path()));
    sqlite3* db = nullptr;
    sqlite3_open(StatisticsDatabase::path().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE stats_application (id INTEGER PRIMARY KEY, other TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    testing::internal::CaptureStdout();
    applications.save(appRow("xterm"));
    urls.save(RepositoryUrlStatisticsItem("t", "SITE", "Firefox", "example.org", "https://example.org/", 1, 0));
    written();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Query not correct: ") + RepositorySQLiteApplicationStatistics::kInsertStatement + "\n");
    EXPECT_EQ(queryStats("SELECT domain FROM stats_url"), (std::vector<std::vector<std::string>>{{"example.org"}}))
        << "the rows after it still land";
}

TEST_F(RepositorySQLiteTest, MissingBaseFolderKeepsTheRowsUntilItIsBackAndCreatesNoFile) {
    written();
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    testing::internal::CaptureStdout();
    applications.save(appRow("first"));
    applications.save(appRow("second"));
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data base not opening\n") << "once, not per try";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(StatisticsDatabase::path())));
    QDir().mkpath(QString::fromStdString(FolderPaths::base()));
    written();
    EXPECT_EQ(queryStats("SELECT name FROM stats_application ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"first"}, {"second"}}));
}

TEST_F(RepositorySQLiteTest, PastTheBoundTheOldestRowsGoWithAMessage) {
    written();
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    testing::internal::CaptureStdout();
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < StatisticsWriter::kMaxRows + extra; ++i) applications.save(appRow(std::to_string(i)));
    EXPECT_EQ(writer->keptRows(), StatisticsWriter::kMaxRows);
    QDir().mkpath(QString::fromStdString(FolderPaths::base()));
    written();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("oldest rows dropped"), std::string::npos) << output;
    auto rows = queryStats("SELECT name FROM stats_application ORDER BY id");
    ASSERT_EQ(rows.size(), StatisticsWriter::kMaxRows);
    EXPECT_EQ(rows.front()[0], std::to_string(extra));
    EXPECT_EQ(rows.back()[0], std::to_string(StatisticsWriter::kMaxRows + extra - 1));
}

TEST_F(RepositorySQLiteTest, LinksPlantedAtTheDatabaseOrItsFolderAreNeverFollowed) {
    written();
    const std::string elsewhere = home.path("elsewhere.db");
    {
        sqlite3* db = nullptr;
        sqlite3_open(elsewhere.c_str(), &db);
        sqlite3_exec(db, RepositorySQLiteApplicationStatistics::kCreateStatement, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto rowsElsewhere = [&] {
        sqlite3* db = nullptr;
        sqlite3_open(elsewhere.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM stats_application", -1, &st, nullptr);
        sqlite3_step(st);
        int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    };
    QFile::remove(QString::fromStdString(StatisticsDatabase::path()));
    ASSERT_EQ(::symlink(elsewhere.c_str(), StatisticsDatabase::path().c_str()), 0);
    testing::internal::CaptureStdout();
    applications.save(appRow("via file link"));
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));

    ::unlink(StatisticsDatabase::path().c_str());
    const std::string otherFolder = home.path("otherBase");
    QDir().mkpath(QString::fromStdString(otherFolder));
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    ASSERT_EQ(::symlink(otherFolder.c_str(), FolderPaths::base().c_str()), 0);
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rowsElsewhere(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(otherFolder + "/stats.db")));
    EXPECT_EQ(writer->keptRows(), 1u);
}
