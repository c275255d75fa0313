#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <sys/wait.h>

#include "platform/files/ParallelFileSearch.h"
#include "support/FileTree.h"

using files::FileSearchResult;
using testsupport::makeFile;

namespace {

files::FileSearchQuery queryFor(const std::string& root) {
    return {root, 102400, std::chrono::system_clock::now() - std::chrono::hours(24 * 30)};
}

std::map<std::string, std::int64_t> byRelativePath(const FileSearchResult& result, const std::string& root) {
    std::map<std::string, std::int64_t> files;
    for (const auto& f : result.files) files[f.path.substr(root.size() + 1)] = f.size;
    return files;
}

}  // namespace

TEST(ParallelFileSearch, FindsLargeOldRegularFilesOnly) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    makeFile(root + "/big_old.bin", 200000, 60);
    makeFile(root + "/big_new.bin", 200000, 10);
    makeFile(root + "/exactly_100k.txt", 102400, 60);
    makeFile(root + "/just_over.txt", 102401, 31);
    makeFile(root + "/small.txt", 10, 90);
    makeFile(root + "/a/b/c/d/e/video.MP4", 5000000, 400);
    for (int i = 0; i < 50; ++i) makeFile(root + "/many/" + std::to_string(i % 7) + "/f" + std::to_string(i), 150000 + i, 45);
    ::symlink((root + "/big_old.bin").c_str(), (root + "/link_to_big").c_str());
    ::symlink(root.c_str(), (root + "/a/loop").c_str());

    for (unsigned threads : {1u, 4u}) {
        std::atomic<bool> stop{false};
        auto result = files::ParallelFileSearch(threads).search(queryFor(root), stop);
        ASSERT_EQ(result.status, FileSearchResult::Status::finished);
        auto found = byRelativePath(result, root);
        EXPECT_EQ(found.size(), 53u) << threads;
        EXPECT_EQ(found["big_old.bin"], 200000);
        EXPECT_EQ(found["just_over.txt"], 102401);
        EXPECT_EQ(found["a/b/c/d/e/video.MP4"], 5000000);
        EXPECT_EQ(found["many/6/f48"], 150048);
        for (const char* absent : {"big_new.bin", "exactly_100k.txt", "small.txt", "link_to_big"})
            EXPECT_EQ(found.count(absent), 0u) << absent;
    }
}

TEST(ParallelFileSearch, UnreadableFoldersArePassedOver) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    ::chmod(root.c_str(), 0755);
    makeFile(root + "/open/a.bin", 200000, 60);
    makeFile(root + "/closed/b.bin", 200000, 60);
    ::chmod((root + "/closed").c_str(), 0);
    // Root reads every folder: search as an ordinary user in a child process.
    auto searchAsUser = [&]() -> int {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
        std::atomic<bool> stop{false};
        auto result = files::ParallelFileSearch(2).search(queryFor(root), stop);
        bool ok = result.status == FileSearchResult::Status::finished && result.files.size() == 1 &&
                  result.files[0].path == root + "/open/a.bin";
        return ok ? 0 : 1;
    };
    int status = 0;
    if (::geteuid() == 0) {
        pid_t child = ::fork();
        if (child == 0) ::_exit(searchAsUser());
        ::waitpid(child, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
    } else {
        status = searchAsUser();
    }
    ::chmod((root + "/closed").c_str(), 0755);
    EXPECT_EQ(status, 0);
}

TEST(ParallelFileSearch, StoppedAndFailedSearches) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    makeFile(root + "/x/big.bin", 200000, 60);
    std::atomic<bool> stop{true};
    auto stopped = files::ParallelFileSearch(3).search(queryFor(root), stop);
    EXPECT_EQ(stopped.status, FileSearchResult::Status::stopped);
    EXPECT_TRUE(stopped.files.empty());

    stop = false;
    auto failed = files::ParallelFileSearch(3).search(queryFor(root + "/absent"), stop);
    EXPECT_EQ(failed.status, FileSearchResult::Status::failed);
    auto notAFolder = files::ParallelFileSearch(3).search(queryFor(root + "/x/big.bin"), stop);
    EXPECT_EQ(notAFolder.status, FileSearchResult::Status::failed);
}
