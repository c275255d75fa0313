/*
 * Checks the file categoriser, both its static sum of file sizes into seven categories in a fixed
 * order and the running object that searches a root once per start and publishes the result from
 * its own queue. Published collects those lists under a mutex, since they arrive from that queue
 * while the test thread polls the count. EndlessSearch and FixedSearch replace the search so a
 * test controls when it ends and can read the query it was given; passing no search makes the
 * categoriser scan the given directory itself.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <mutex>
#include <thread>

#include "platform/combine/MainQueue.h"
#include "sampling/OVSpotlightFileCategorization.h"
#include "support/FileTree.h"
#include "support/TestSupport.h"

using files::FileSearchResult;
using files::FoundFile;
using T = FoundFileCategoryType;

namespace {

constexpr std::int64_t MB = 1000000;

// Sizes in the categoriser's order, so a whole result compares as one vector.
std::vector<std::int64_t> sizesOf(const std::vector<FoundFileCategoryPtr>& categories) {
    std::vector<std::int64_t> sizes;
    for (const auto& c : categories) sizes.push_back(c->size());
    return sizes;
}

// Collects what the categoriser publishes, from its queue.
struct Published {
    // The sink appends each list under the mutex and count locks the same mutex, so polling from
    // the test thread never reads a list while it is being appended.
    explicit Published(IFileCategorization& categorizer)
        : sub(categorizer.didFoundFileCategories().sink([this](const std::vector<FoundFileCategoryPtr>& list) {
              std::lock_guard lock(mutex);
              lists.push_back(list);
          })) {}
    std::size_t count() {
        std::lock_guard lock(mutex);
        return lists.size();
    }
    std::mutex mutex;
    std::vector<std::vector<FoundFileCategoryPtr>> lists;
    combine::AnyCancellable sub;
};

// A search that runs until it is stopped, then claims to have finished all the same.
class EndlessSearch : public files::IFileSearch {
public:
    // Spins until the stop flag is set, then reports a finished search with one file anyway, so
    // only the categoriser's own stop handling can keep that result from being published; the
    // counters let a test wait for each entry and return.
    FileSearchResult search(const files::FileSearchQuery&, const std::atomic<bool>& stop) override {
        ++started;
        while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++returned;
        return {FileSearchResult::Status::finished, {{"/a.mp3", 1}}};
    }
    std::atomic<int> started{0}, returned{0};
};

class FixedSearch : public files::IFileSearch {
public:
    explicit FixedSearch(FileSearchResult result) : result_(std::move(result)) {}
    // Keeps the query for inspection and returns the fixed result whatever the stop flag says.
    FileSearchResult search(const files::FileSearchQuery& query, const std::atomic<bool>&) override {
        lastQuery = query;
        return result_;
    }
    files::FileSearchQuery lastQuery;

private:
    FileSearchResult result_;
};

}  // namespace

TEST(FileCategorization, SumsPerCategoryInTheFixedOrder) {
    // Extensions match in any letter case; backup.tar.gz counts as an archive, while
    // photo.jpeg.bak, the extensionless notes and the dot file .hidden all land in unknown, 200000
    // + 7 + 11 bytes.
    auto categories = OVSpotlightFileCategorization::categorize({
        {"/home/a/Report.PDF", 3 * MB},
        {"/home/a/song.Mp3", 5 * MB},
        {"/srv/backup.tar.gz", 1000 * MB},
        {"/home/a/notes", 200000},
        {"/home/a/photo.jpeg.bak", 7},
        {"/home/a/.hidden", 11},
        {"/opt/Tool-x86_64.AppImage", 90 * MB},
        {"/home/a/v.webm", 0},
    });
    ASSERT_EQ(categories.size(), 7u);
    std::vector<T> types;
    for (const auto& c : categories) types.push_back(c->type());
    EXPECT_EQ(types, (std::vector<T>{T::apps, T::archives, T::documents, T::images, T::music, T::videos, T::unknown}));
    EXPECT_EQ(sizesOf(categories), (std::vector<std::int64_t>{90 * MB, 1000 * MB, 3 * MB, 0, 5 * MB, 0, 200000 + 7 + 11}));
    // An empty input still yields all seven categories, each of size 0.
    EXPECT_EQ(sizesOf(OVSpotlightFileCategorization::categorize({})), std::vector<std::int64_t>(7, 0));
}

TEST(FileCategorization, SearchesTheGeneratedTreeOnce) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    // makeFile's last argument is checked against the categoriser's age bound; the comments below
    // mark the file dropped as too new and the one the size bound drops.
    testsupport::makeFile(root + "/docs/Report.PDF", 3 * MB, 60);
    testsupport::makeFile(root + "/music/song.Mp3", 5 * MB, 90);
    testsupport::makeFile(root + "/backup.tar.gz", 1000 * MB, 400);
    testsupport::makeFile(root + "/notes", 200000, 31);
    testsupport::makeFile(root + "/recent.mp4", 50 * MB, 3);    // too new
    testsupport::makeFile(root + "/tiny.jpg", 100000, 300);     // too small
    auto categorizer = std::make_shared<OVSpotlightFileCategorization>(nullptr, root);
    Published published(*categorizer);
    categorizer->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return published.count() == 1; }, 10000));
    // The dropped video and image leave videos and images at 0, and nothing generated is an app.
    EXPECT_EQ(sizesOf(published.lists[0]), (std::vector<std::int64_t>{0, 1000 * MB, 3 * MB, 0, 5 * MB, 0, 200000}));
    // Once per start: nothing more follows.
    testsupport::spinEventLoop(50);
    EXPECT_EQ(published.count(), 1u);
}

TEST(FileCategorization, StopBeforeTheEndPublishesNothing) {
    auto search = std::make_shared<EndlessSearch>();
    auto categorizer = std::make_shared<OVSpotlightFileCategorization>(search, "/");
    Published published(*categorizer);
    categorizer->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->started.load() == 1; }));
    categorizer->stop();
    // Stopping raises the flag; the search then returns its finished result, which must not reach
    // the collector, as the final count shows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->returned.load() == 1; }));
    // A new start stops nothing of its own and runs again; stopping it publishes nothing either.
    categorizer->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->started.load() == 2; }));
    categorizer->start();  // replaces the running search
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->started.load() == 3; }));
    categorizer->stop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->returned.load() == 3; }));
    categorizer.reset();  // joins the queue: everything it would send is sent
    EXPECT_EQ(published.count(), 0u);
}

TEST(FileCategorization, FailedSearchSendsAnEmptyListAndQueryHasTheBounds) {
    auto search = std::make_shared<FixedSearch>(FileSearchResult{FileSearchResult::Status::failed, {}});
    auto categorizer = std::make_shared<OVSpotlightFileCategorization>(search, "/");
    Published published(*categorizer);
    auto before = std::chrono::system_clock::now();
    categorizer->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return published.count() == 1; }));
    // A failed search publishes once, with an empty list rather than the seven zero-sized
    // categories an empty file list would give.
    EXPECT_TRUE(published.lists[0].empty());
    EXPECT_EQ(search->lastQuery.root, "/");
    // The same bound that kept the 100000-byte tiny.jpg out of the generated-tree result.
    EXPECT_EQ(search->lastQuery.minimumSize, 102400);
    // before is taken ahead of start, so the age bound must lie about 2592000 seconds before it,
    // within 5 seconds.
    auto age = before - search->lastQuery.modifiedBefore;
    EXPECT_NEAR(std::chrono::duration<double>(age).count(), 2592000, 5);
}

// The scan's freed memory goes back to the system after every search, finished or
// stopped, on the categoriser's queue and once the results are out.
TEST(FileCategorization, ReleasesFreedMemoryAfterEverySearchOffTheMainThread) {
    // Shared between the release hook, which runs on the categoriser's queue, and the test thread;
    // every access takes its mutex.
    struct Release {
        std::mutex mutex;
        int count = 0;
        bool onMain = false;
        std::size_t publishedBefore = 0;
    } release;
    // Pointed at each categoriser's collector before it starts, so record reads the count that
    // belongs to the search just run.
    Published* published = nullptr;
    // Passed as the categoriser's third argument; onMain stays true once any call lands on the
    // main thread, and publishedBefore keeps the count seen at the latest call.
    auto record = [&] {
        std::lock_guard lock(release.mutex);
        ++release.count;
        release.onMain = release.onMain || combine::MainQueue::isMainThread();
        release.publishedBefore = published->count();
    };
    auto releases = [&] {
        std::lock_guard lock(release.mutex);
        return release.count;
    };

    auto fixed = std::make_shared<FixedSearch>(FileSearchResult{FileSearchResult::Status::finished, {{"/a.mp3", 1}}});
    auto finished = std::make_shared<OVSpotlightFileCategorization>(fixed, "/", record);
    Published finishedPublished(*finished);
    published = &finishedPublished;
    finished->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return releases() == 1; }));
    // The list was already delivered when the release ran, so the release follows publishing.
    EXPECT_EQ(release.publishedBefore, 1u);
    finished.reset();

    auto endless = std::make_shared<EndlessSearch>();
    auto stopped = std::make_shared<OVSpotlightFileCategorization>(endless, "/", record);
    Published stoppedPublished(*stopped);
    published = &stoppedPublished;
    stopped->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return endless->started.load() == 1; }));
    EXPECT_EQ(releases(), 1);  // not while the search runs
    stopped->stop();
    // The stopped search still triggers a release, though it publishes nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return releases() == 2; }));
    stopped.reset();
    EXPECT_EQ(stoppedPublished.count(), 0u);
    EXPECT_FALSE(release.onMain);
}
