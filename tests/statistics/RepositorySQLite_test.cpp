#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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
#include "statistics/StatisticsWriter.h"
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

TEST_F(RepositorySQLiteTest, DeletedDatabaseGetsBothTablesBackAtTheNextWrite) {
    written();
    QFile::remove(QString::fromStdString(StatisticsDatabase::path()));
    applications.save(appRow("xterm"));
    written();
    EXPECT_EQ(queryStats("SELECT name FROM stats_application"), (std::vector<std::vector<std::string>>{{"xterm"}}));
    EXPECT_EQ(queryStats("SELECT count(*) FROM sqlite_master WHERE name IN ('stats_application', 'stats_url')")[0][0], "2")
        << "the companion reads both";

}

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stats.db of many pages, so that a cut through it leaves tables whose pages are gone.
void fillWithRows(const std::string& path, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, RepositorySQLiteApplicationStatistics::kCreateStatement, nullptr, nullptr, nullptr);
    sqlite3_exec(db, RepositorySQLiteUrlStatistics::kCreateStatement, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, RepositorySQLiteUrlStatistics::kInsertStatement, -1, &st, nullptr);
    const std::string url = "https://example.org/" + std::string(300, 'p');
    for (int i = 0; i < rows; ++i) {
        const char* texts[] = {"2025-03-05 14:07:09", "SITE", "Firefox", "example.org", url.c_str()};
        for (int c = 0; c < 5; ++c) sqlite3_bind_text(st, c + 1, texts[c], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 6, 1);
        sqlite3_bind_double(st, 7, 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

// A stats.db that SQLite finds not to be a database, or malformed, is kept for the user
// beside a new one that gets both tables and the rows; a sound file that another program
// holds locked is no damage: the rows wait for it.
TEST_F(RepositorySQLiteTest, DamagedDatabaseIsKeptAsideAndTheRowsGoIntoANewOne) {
    struct Case {
        const char* damage;
        std::function<void(const std::string&)> make;
        const char* reason;  // empty: not damaged
    } cases[] = {
        {"random bytes",
         [](const std::string& path) {
             std::mt19937 random(25);
             std::string bytes(8192, '\0');
             for (auto& b : bytes) b = static_cast<char>(random());
             std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
         },
         "file is not a database"},
        {"another program's text", [](const std::string& path) {
             std::ofstream(path, std::ios::trunc) << std::string(4096, 'x');
         }, "file is not a database"},
        {"truncated to half",
         [](const std::string& path) {
             fillWithRows(path, 2000);
             struct stat st {};
             ::stat(path.c_str(), &st);
             ASSERT_EQ(::truncate(path.c_str(), st.st_size / 2), 0);
         },
         "database disk image is malformed"},
        {"sound, locked by another program", [](const std::string& path) { fillWithRows(path, 10); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        written();
        QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
        QDir().mkpath(QString::fromStdString(FolderPaths::base()));
        c.make(StatisticsDatabase::path());
        const std::string before = readAll(StatisticsDatabase::path());
        sqlite3* other = nullptr;
        if (!*c.reason) {
            sqlite3_open(StatisticsDatabase::path().c_str(), &other);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        testing::internal::CaptureStdout();
        applications.save(appRow("after"));
        urls.save(RepositoryUrlStatisticsItem("t", "SITE", "Firefox", "example.org", "https://example.org/", 1, 0));
        if (other) {
            EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));
            EXPECT_EQ(writer->keptRows(), 2u);
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        written();
        const std::string output = testing::internal::GetCapturedStdout();
        const QStringList kept = QDir(QString::fromStdString(FolderPaths::base()))
                                     .entryList({"stats.db.damaged-*"}, QDir::Files | QDir::System);
        if (!*c.reason) {
            EXPECT_TRUE(kept.isEmpty()) << output;
            EXPECT_EQ(queryStats("SELECT name FROM stats_application"), (std::vector<std::vector<std::string>>{{"after"}}));
            continue;
        }
        ASSERT_EQ(kept.size(), 1) << output;
        const std::string keptPath = FolderPaths::base() + "/" + kept[0].toStdString();
        EXPECT_EQ(readAll(keptPath), before) << "kept as it was";
        EXPECT_EQ(output, std::string("Data base damaged (") + c.reason + "): kept as " + keptPath +
                              ", rows go into a new one\n");
        EXPECT_EQ(queryStats("SELECT name FROM stats_application"), (std::vector<std::vector<std::string>>{{"after"}}));
        EXPECT_EQ(queryStats("SELECT domain FROM stats_url"), (std::vector<std::vector<std::string>>{{"example.org"}}));
        EXPECT_EQ(queryStats("PRAGMA quick_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
    }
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

// While the folder cannot be made the rows wait, with one line for the whole outage;
// once it can, it is made again and they land.
TEST_F(RepositorySQLiteTest, BaseFolderThatCannotBeMadeKeepsTheRowsWithOneLineUntilItCanBe) {
    written();
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    std::ofstream(FolderPaths::base()) << "in the way";
    testing::internal::CaptureStdout();
    applications.save(appRow("first"));
    applications.save(appRow("second"));
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Create folder " + FolderPaths::base() + " completion with error: The file exists and is not a folder.\n")
        << "once, not per try";
    ::unlink(FolderPaths::base().c_str());
    testing::internal::CaptureStdout();
    written();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Statistics folders made again: " + FolderPaths::base() + "\n");
    EXPECT_EQ(queryStats("SELECT name FROM stats_application ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"first"}, {"second"}}));
}

// Folders deleted while the program runs are made again at the next write, with both
// tables, and the rows kept meanwhile land.
TEST_F(RepositorySQLiteTest, DeletedStatisticsFoldersAreMadeAgainAtTheNextWrite) {
    struct Case {
        const char* deleted;
        std::string folder;
        std::vector<std::string> made;
    } cases[] = {
        {"Statistics", FolderPaths::statisticsRoot(), {FolderPaths::statisticsRoot(), FolderPaths::base()}},
        {"the group container", FolderPaths::groupContainer(),
         {FolderPaths::groupContainer(), FolderPaths::statisticsRoot(), FolderPaths::base()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        written();
        ASSERT_TRUE(QDir(QString::fromStdString(c.folder)).removeRecursively());
        testing::internal::CaptureStdout();
        applications.save(appRow(c.deleted));
        written();
        std::string made;
        for (const auto& path : c.made) made += (made.empty() ? "" : ", ") + path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Statistics folders made again: " + made + "\n");
        EXPECT_EQ(queryStats("SELECT name FROM stats_application"),
                  (std::vector<std::vector<std::string>>{{c.deleted}}));
        EXPECT_EQ(queryStats("SELECT count(*) FROM sqlite_master WHERE name IN ('stats_application', 'stats_url')"),
                  (std::vector<std::vector<std::string>>{{"2"}}));
        struct stat st {};
        ASSERT_EQ(::lstat(FolderPaths::base().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

TEST_F(RepositorySQLiteTest, PastTheBoundTheOldestRowsGoWithAMessage) {
    written();
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    std::ofstream(FolderPaths::base()) << "in the way";
    testing::internal::CaptureStdout();
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < StatisticsWriter::kMaxRows + extra; ++i) applications.save(appRow(std::to_string(i)));
    EXPECT_EQ(writer->keptRows(), StatisticsWriter::kMaxRows);
    ::unlink(FolderPaths::base().c_str());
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
    testsupport::CapturedStdout captured;
    applications.save(appRow("via file link"));
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));

    // The folder is swapped for a link in one step: the writer retries meanwhile, and
    // between a removal and the link it would make the folder again and write the row.
    const std::string otherFolder = home.path("otherBase");
    QDir().mkpath(QString::fromStdString(otherFolder));
    const std::string swapped = FolderPaths::base() + ".swapped";
    ASSERT_EQ(::symlink(otherFolder.c_str(), swapped.c_str()), 0);
    ASSERT_EQ(::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, FolderPaths::base().c_str(), RENAME_EXCHANGE), 0)
        << std::strerror(errno);
    QDir(QString::fromStdString(swapped)).removeRecursively();
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));
    captured.take();
    EXPECT_EQ(rowsElsewhere(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(otherFolder + "/stats.db")));
    EXPECT_EQ(writer->keptRows(), 1u);
}
