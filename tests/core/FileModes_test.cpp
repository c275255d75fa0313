#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileManager.h"
#include "core/FolderPaths.h"
#include "statistics/RepositoryApplicationStatisticsItem.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "statistics/StatisticsDatabase.h"
#include "statistics/StatisticsWriter.h"
#include "support/TestSupport.h"

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }

private:
    mode_t saved_;
};

std::vector<std::string> folders() {
    return {FolderPaths::brandRoot(), FolderPaths::tmp(), FolderPaths::statisticsRoot(), FolderPaths::icons(),
            FolderPaths::base()};
}

// A start as far as files go: the data folder for the lock, the folders and the settings
// file, then the tables.
void start(StatisticsWriter& writer) {
    FileManager::openAppFolder(FileManager::AppFolder::brandRoot);
    FileManager::createAppFolders();
    writer.createTables();
    ASSERT_TRUE(writer.flush(std::chrono::seconds(10)));
}

void expectOwnerOnly(const std::vector<std::string>& files) {
    for (const auto& folder : folders()) EXPECT_EQ(modeOf(folder), 0700u) << folder;
    for (const auto& file : files) EXPECT_EQ(modeOf(file), 0600u) << file;
}

}  // namespace

// Whatever the umask, each folder and file is owner-only from the moment it exists, and
// again after every start, whatever was made of it in between.
TEST(FileModes, OwnerOnlyFromTheFirstMomentAndAgainAtEveryStart) {
    struct Case {
        const char* name;
        // What happens between a first start and the check, and whether a start follows.
        std::function<void(const std::shared_ptr<StatisticsWriter>&)> between;
        bool restart;
    } cases[] = {
        {"a first start", [](const std::shared_ptr<StatisticsWriter>&) {}, false},
        {"loosened to 777 and 666, then a restart",
         [](const std::shared_ptr<StatisticsWriter>&) {
             for (const auto& folder : folders()) ASSERT_EQ(::chmod(folder.c_str(), 0777), 0) << folder;
             ASSERT_EQ(::chmod(FolderPaths::configFile().c_str(), 0666), 0);
             ASSERT_EQ(::chmod(StatisticsDatabase::path().c_str(), 0666), 0);
         },
         true},
        {"stats.db deleted, then made by the writer for a row",
         [](const std::shared_ptr<StatisticsWriter>& writer) {
             ASSERT_EQ(::unlink(StatisticsDatabase::path().c_str()), 0);
             RepositorySQLiteApplicationStatistics(writer).save(
                 RepositoryApplicationStatisticsItem("2025-03-05 14:07:09", "DEV", "xterm", 1, 0));
             ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
         },
         false},
    };
    for (mode_t mask : {mode_t(022), mode_t(0)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", umask " + (mask ? "022" : "000"));
            testsupport::ScopedHome home;
            ScopedUmask umask(mask);
            auto writer = std::make_shared<StatisticsWriter>();
            start(*writer);
            c.between(writer);
            if (c.restart) start(*writer);
            const std::string db = StatisticsDatabase::path();
            expectOwnerOnly({FolderPaths::configFile(), db});

            // The journal SQLite makes for a write takes the file's mode.
            StatisticsDatabase database;
            ASSERT_TRUE(database.isOpen());
            ASSERT_EQ(database.execute("BEGIN IMMEDIATE"), 0);
            ASSERT_EQ(database.execute("CREATE TABLE probe (x)"), 0);
            EXPECT_EQ(modeOf(db + "-journal"), 0600u);
            database.execute("ROLLBACK");
        }
    }
}

// The data folder is made first, for the lock, with the folders above it that are missing:
// none of them takes its mode from the umask.
TEST(FileModes, DataFolderAndTheFoldersMadeAboveItAreOwnerOnly) {
    testsupport::ScopedHome home;
    ScopedUmask umask(0);
    auto chain = FileManager::openAppFolder(FileManager::AppFolder::brandRoot);
    ASSERT_TRUE(chain.ok()) << chain.error;
    ASSERT_EQ(chain.made, (std::vector<std::string>{home.path("data"), FolderPaths::brandRoot()}));
    for (const auto& made : chain.made) EXPECT_EQ(modeOf(made), 0700u) << made;
}
