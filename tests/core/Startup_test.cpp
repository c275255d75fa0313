/*
 * Tests that createAppFolders makes every folder with mode 0700 and copies the settings file with
 * mode 0600 only when it is absent. It also checks that failures are printed to standard output
 * and skipped, and that links planted among the statistics folders are never followed. The
 * FolderPaths tests cover the sandbox variable and falling back to the password database when no
 * home variable is set. captureStdout temporarily sends file descriptor 1 to a temporary file, so
 * the printed text can be compared.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Config.h"
#include "core/FileManager.h"
#include "core/FolderPaths.h"
#include "support/TestSupport.h"

namespace {

// stdout is flushed before and after work so buffered text lands in the right place. dup keeps the
// original descriptor, which dup2 then puts back.
std::string captureStdout(const std::function<void()>& work) {
    std::fflush(stdout);
    char name[] = "/tmp/orvelin-stdout-XXXXXX";
    int fd = ::mkstemp(name);
    int saved = ::dup(1);
    ::dup2(fd, 1);
    work();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    // Reads until read returns 0 at end of file, or a negative value on error.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    ::unlink(name);
    return text;
}

// lstat reports a link's own mode instead of its target's. Masking with 07777 keeps permission and
// special bits, and a missing path gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(CreateAppFolders, FirstRunMakesTheFoldersAndCopiesTheSettingsSecondRunCopiesNothingQuietly) {
    testsupport::ScopedHome home;
    std::string first = captureStdout([] { FileManager::createAppFolders(); });
    EXPECT_EQ(first, "");
    for (const auto& folder : {FolderPaths::brandRoot(), FolderPaths::tmp(), FolderPaths::statisticsRoot(),
                               FolderPaths::icons(), FolderPaths::base()}) {
        EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists()) << folder;
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    EXPECT_EQ(FolderPaths::brandRoot(), home.path("data") + "/ORVELIN");
    EXPECT_EQ(FolderPaths::base(), home.path("group") + "/Statistics/Base");
    EXPECT_EQ(modeOf(FolderPaths::configFile()), 0600u);
    // The copied settings hold an empty diskUsage, which reads as empty data, not as absent.
    EXPECT_EQ(Config().getDiskUsage(), Data{});

    // A value set between the runs must survive the second run.
    Config().setDiskUsage(Data{4, 2});
    std::string second = captureStdout([] { FileManager::createAppFolders(); });
    EXPECT_EQ(second, "");
    EXPECT_EQ(Config().getDiskUsage(), (Data{4, 2})) << "an existing file is never overwritten";
}

// A regular file named Statistics blocks the statistics root and Base below it. The tmp folder,
// which lives elsewhere, is still made, and the settings are still copied.
TEST(CreateAppFolders, FailuresArePrintedAndPassedOver) {
    testsupport::ScopedHome home;
    // A file where the statistics folder should be: its folders fail, the rest go on.
    ASSERT_EQ(::mkdir(home.path("group").c_str(), 0700), 0);
    FILE* blocker = std::fopen((home.path("group") + "/Statistics").c_str(), "w");
    std::fclose(blocker);
    std::string output = captureStdout([] { FileManager::createAppFolders(); });
    EXPECT_NE(output.find("Create folder " + FolderPaths::statisticsRoot() + " completion with error: "), std::string::npos)
        << output;
    EXPECT_NE(output.find("Create folder " + FolderPaths::base() + " completion with error: "), std::string::npos);
    EXPECT_TRUE(QDir(QString::fromStdString(FolderPaths::tmp())).exists());
    EXPECT_EQ(Config().getDiskUsage(), Data{});
}

// A link planted where one of the statistics folders should be is never made or changed
// through: its target keeps exactly what it had, modes included.
TEST(CreateAppFolders, LinkedStatisticsFoldersAreNeverMadeOrChangedThrough) {
    // failing lists, relative to the group container, each folder whose error line must be
    // printed.
    struct Case {
        const char* layout;
        const char* linked;  // below the group container
        bool targetExists;
        std::vector<std::string> failing;  // folders printed as failed, below the container
    } cases[] = {
        {"Statistics linked to another folder", "Statistics", true,
         {"Statistics", "Statistics/Icons", "Statistics/Base"}},
        {"Statistics linked to nothing", "Statistics", false, {"Statistics", "Statistics/Icons", "Statistics/Base"}},
        {"Base linked to another folder", "Statistics/Base", true, {"Statistics/Base"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        testsupport::ScopedHome home;
        const std::string target = home.path("target");
        if (c.targetExists) {
            // The target and its Base child are given mode 0755, so any change made through the
            // link would show in the mode checks.
            ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
            ASSERT_EQ(::mkdir((target + "/Base").c_str(), 0755), 0);
        }
        const std::string link = FolderPaths::groupContainer() + "/" + c.linked;
        // Makes the folders above the link, so the symlink call below has a parent to live in.
        QDir().mkpath(QString::fromStdString(link.substr(0, link.rfind('/'))));
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

        std::string output = captureStdout([] { FileManager::createAppFolders(); });
        for (const auto& folder : c.failing)
            EXPECT_NE(output.find("Create folder " + FolderPaths::groupContainer() + "/" + folder +
                                  " completion with error: "),
                      std::string::npos)
                << folder << "\n" << output;
        if (c.targetExists) {
            // The target must still hold only Base, with no folder added through the link.
            EXPECT_EQ(QDir(QString::fromStdString(target)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList{"Base"});
            EXPECT_EQ(modeOf(target), 0755u);
            EXPECT_EQ(modeOf(target + "/Base"), 0755u);
        } else {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
        }
        EXPECT_TRUE(QDir(QString::fromStdString(FolderPaths::tmp())).exists()) << "the other folders are made";
    }
}

TEST(FolderPaths, TheSandboxVariableEvenEmptyMovesTheDataFolderToDocuments) {
    testsupport::ScopedHome home;
    // An empty value is still set, and it alone moves the data folder under home/Documents. It is
    // unset right after, so later tests are not affected.
    setenv("APP_SANDBOX_CONTAINER_ID", "", 1);
    std::string root = FolderPaths::brandRoot();
    unsetenv("APP_SANDBOX_CONTAINER_ID");
    EXPECT_EQ(root, home.path("home") + "/Documents/ORVELIN");
}

TEST(FolderPaths, WithoutHomeTheFoldersAreInTheUsersHomeFromThePasswordDatabase) {
    testsupport::ScopedHome home;
    // With all four variables unset, paths must come from the pw_dir entry for the current user,
    // with "/.local/share" appended.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "ORVELIN_DATA_BASE", "ORVELIN_GROUP_CONTAINER"}) unsetenv(name);
    const passwd* entry = ::getpwuid(::getuid());
    // The expected paths are built from pw_dir, so it must exist and be an absolute path.
    ASSERT_TRUE(entry && entry->pw_dir && entry->pw_dir[0] == '/');
    const std::string dataHome = std::string(entry->pw_dir) + "/.local/share";
    EXPECT_EQ(FolderPaths::brandRoot(), dataHome + "/ORVELIN");
    EXPECT_EQ(FolderPaths::base(), dataHome + "/" + FolderPaths::kAppGroup + "/Statistics/Base");
}
