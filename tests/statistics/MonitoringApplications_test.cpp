#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "core/FileManager.h"
#include "statistics/IconFile.h"
#include "statistics/Md5.h"
#include "statistics/MonitoringApplications.h"
#include "statistics/ObserverApplications.h"
#include "support/UsageFakes.h"
#include "core/DateFormat.h"
#include <future>
#include "statistics/OVApplicationInfo.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "core/ConfigGroup.h"
#include "StatisticsFixtures.h"
#include "statistics/StatisticsWriter.h"

using namespace testsupport;

namespace {

class FakeObserverApplications : public IObserverApplications {
public:
    combine::PassthroughSubject<ApplicationInfoPtr>& didChangeApplication() override { return subject; }
    combine::PassthroughSubject<ApplicationInfoPtr> subject;
};

QImage icon(QColor color, int size = 48) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

ApplicationInfoPtr span(const std::string& name, const std::string& bundle, std::optional<QImage> image = std::nullopt) {
    // Drawn anew at each call, as the real loader reads its file anew: no image is shared
    // between the threads (Qt's reference counts are invisible to ThreadSanitizer).
    IApplicationInfo::IconLoader loader;
    if (image) {
        loader = [size = image->size(), color = image->pixelColor(0, 0)] {
            QImage drawn(size, QImage::Format_ARGB32);
            drawn.fill(color);
            return std::optional<QImage>(drawn);
        };
    }
    return std::make_shared<OVApplicationInfo>(name, bundle, std::move(loader), 12.3456789, 0.5);
}

class MonitoringApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileManager::createAppFolders();
        auto repository = std::make_shared<RepositorySQLiteApplicationStatistics>(writer);
        repository->createTable();
        // The creation runs on the writer's queue: a test that then removes the database's
        // folder must not race it.
        ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
        recorder = std::make_unique<MonitoringApplications>(std::make_shared<ConfigGroup>(), observer, repository);
    }
    std::string iconPath(const std::string& name) { return IconFile::pathFor(name); }
    // Spans are recorded on the recorder's queue, their icons on another.
    void finish() {
        ASSERT_TRUE(recorder->finishRecords(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    }

    ScopedHome home;
    std::shared_ptr<StatisticsWriter> writer = std::make_shared<StatisticsWriter>();
    std::shared_ptr<FakeObserverApplications> observer = std::make_shared<FakeObserverApplications>();
    std::unique_ptr<MonitoringApplications> recorder;
};

}  // namespace

TEST(Md5, LowerCaseHexOfUtf8Bytes) {
    EXPECT_EQ(md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5("xterm"), "788b5dbe28b849781aa3bae4f66963e9");
    EXPECT_EQ(md5("Grüße"), "49c5f675b49037b6044b803ac9d1a6d7");
    auto name = QFileInfo(QString::fromStdString(IconFile::pathFor("../../etc/passwd"))).fileName();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}\\.png$").match(name).hasMatch()) << name.toStdString();
}

TEST(ApplicationCategories, FirstListInTestOrderWinsAndMatchesAreExact) {
    ScopedResources resources;
    resources.write("cat_apps.json", R"({"im": ["chat.desktop"], "developer": ["both.desktop", "tool.desktop"],
        "productivity": ["chat.desktop", "both.desktop", "office.desktop"], "utilities": ["files.desktop"], "extra": [1]})");
    struct Case {
        const char* bundle;
        const char* code;
    };
    for (Case c : {Case{"chat.desktop", "IM"}, Case{"both.desktop", "PROD"}, Case{"tool.desktop", "DEV"},
                   Case{"files.desktop", "UTIL"}, Case{"Tool.desktop", "APP"}, Case{"tool", "APP"}}) {
        SCOPED_TRACE(c.bundle);
        EXPECT_STREQ(code(MonitoringApplications::categoryForApplication(c.bundle)), c.code);
    }
}

TEST(ApplicationCategories, ListThatDoesNotDecodeGivesApp) {
    ScopedResources resources;
    for (const char* text : {R"({"im": ["a.desktop"], "developer": [], "productivity": []})",
                             R"({"im": ["a.desktop", 3], "developer": [], "productivity": [], "utilities": []})",
                             R"({"im": ["a.desktop"], "developer": [)", R"(["a.desktop"])"}) {
        SCOPED_TRACE(text);
        resources.write("cat_apps.json", text);
        EXPECT_STREQ(code(MonitoringApplications::categoryForApplication("a.desktop")), "APP");
    }
}

TEST(ApplicationCategories, ShippedListCategorisesRealDesktopEntries) {
    EXPECT_STREQ(code(MonitoringApplications::categoryForApplication("debian-xterm.desktop")), "DEV");
    EXPECT_STREQ(code(MonitoringApplications::categoryForApplication("slack.desktop")), "IM");
    EXPECT_STREQ(code(MonitoringApplications::categoryForApplication("libreoffice-writer.desktop")), "PROD");
    EXPECT_STREQ(code(MonitoringApplications::categoryForApplication("org.gnome.Nautilus.desktop")), "UTIL");
}

TEST_F(MonitoringApplicationsTest, SwitchOnWritesTheRowAndThePngIcon) {
    writeSwitches(true, false);
    observer->subject.send(span("xterm", "debian-xterm.desktop", icon(Qt::red)));
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    auto rows = queryStats("SELECT category, name, time_use, time_non_use, length(create_time) FROM stats_application");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"DEV", "xterm", "12.345679", "0.5", "19"}));
    QImageReader reader(QString::fromStdString(iconPath("xterm")));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(48, 48));
}

TEST_F(MonitoringApplicationsTest, SwitchOffOrUnreadableSettingsWriteNothing) {
    for (const char* settings : {"<plist><dict><key>isEnabledAppsStatistics</key><false/></dict></plist>",
                                 "<plist><dict><key>isEnabledAppsStatistics</key><string>YES</string></dict></plist>",
                                 "this is not a property list", ""}) {
        SCOPED_TRACE(settings);
        writeShareConfig(settings);
        observer->subject.send(span("xterm", "debian-xterm.desktop", icon(Qt::red)));
    }
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    EXPECT_TRUE(queryStats("SELECT * FROM stats_application").empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(iconPath("xterm"))));
}

TEST_F(MonitoringApplicationsTest, FirstIconOfANameStaysAndARecordWithoutIconStillGetsItsRow) {
    writeSwitches(true, false);
    observer->subject.send(span("tool", "a.desktop", icon(Qt::red)));
    observer->subject.send(span("tool", "b.desktop", icon(Qt::blue, 64)));
    observer->subject.send(span("bare", "bare"));
    finish();
    QImage stored(QString::fromStdString(iconPath("tool")));
    EXPECT_EQ(stored.size(), QSize(48, 48));
    EXPECT_EQ(stored.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(iconPath("bare"))));
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    EXPECT_EQ(queryStats("SELECT name FROM stats_application").size(), 3u);
    // Nothing half-written is left beside the icons.
    EXPECT_EQ(QDir(QString::fromStdString(FolderPaths::icons())).entryList(QDir::Files).size(), 1);
}

TEST_F(MonitoringApplicationsTest, BaseFolderThatCannotBeMadePrintsWhyAndKeepsTheIcon) {
    writeSwitches(true, false);
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    std::ofstream(FolderPaths::base()) << "in the way";
    testing::internal::CaptureStdout();
    observer->subject.send(span("it's \"x\"", "x.desktop", icon(Qt::green)));
    finish();
    EXPECT_FALSE(writer->flush(std::chrono::milliseconds(300)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Create folder " + FolderPaths::base() + " completion with error: The file exists and is not a folder.\n");
    EXPECT_EQ(writer->keptRows(), 1u) << "the row waits for the folder";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(iconPath("it's \"x\""))));
}

// Folders deleted while the program runs are made again for the next icon and row. The
// icon and the row are written on queues of their own: whichever comes first makes the
// Statistics folder, so only what is made, once each, is fixed, not which line names it.
TEST_F(MonitoringApplicationsTest, DeletedStatisticsFoldersAreMadeAgainForTheIconAndTheRow) {
    writeSwitches(true, false);
    const std::string statistics = FolderPaths::statisticsRoot();
    struct Case {
        const char* deleted;
        std::string folder;
        std::vector<std::string> made;
    } cases[] = {
        {"Icons", FolderPaths::icons(), {FolderPaths::icons()}},
        {"Statistics", statistics, {statistics, FolderPaths::base(), FolderPaths::icons()}},
    };
    const std::string prefix = "Statistics folders made again: ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        ASSERT_TRUE(QDir(QString::fromStdString(c.folder)).removeRecursively());
        testsupport::CapturedStdout captured;
        observer->subject.send(span(c.deleted, "x.desktop", icon(Qt::green)));
        finish();
        ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
        const QString printed = QString::fromStdString(captured.take());
        std::vector<std::string> made;
        for (const QString& line : printed.split('\n', Qt::SkipEmptyParts)) {
            ASSERT_TRUE(line.startsWith(QString::fromStdString(prefix))) << line.toStdString();
            for (const QString& folder : line.mid(int(prefix.size())).split(", "))
                made.push_back(folder.toStdString());
        }
        std::sort(made.begin(), made.end());
        std::vector<std::string> expected = c.made;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(made, expected) << printed.toStdString();
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(iconPath(c.deleted))));
        EXPECT_EQ(queryStats("SELECT name FROM stats_application"), (std::vector<std::vector<std::string>>{{c.deleted}}));
    }
}

TEST_F(MonitoringApplicationsTest, IconIsOwnerOnlyAndNeverWrittenThroughALink) {
    writeSwitches(true, false);
    const mode_t old = ::umask(0);
    observer->subject.send(span("tool", "t.desktop", icon(Qt::red)));
    const std::string victim = home.path("victim");
    ASSERT_EQ(::symlink(victim.c_str(), iconPath("linked").c_str()), 0);  // dangling
    observer->subject.send(span("linked", "l.desktop", icon(Qt::red)));
    finish();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::lstat(iconPath("tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(victim))) << "the link was followed";
    // An Icons folder that is a link elsewhere gets nothing.
    const std::string elsewhere = home.path("elsewhere");
    QDir().mkpath(QString::fromStdString(elsewhere));
    QDir(QString::fromStdString(FolderPaths::icons())).removeRecursively();
    ASSERT_EQ(::symlink(elsewhere.c_str(), FolderPaths::icons().c_str()), 0);
    observer->subject.send(span("moved", "m.desktop", icon(Qt::red)));
    finish();
    EXPECT_TRUE(QDir(QString::fromStdString(elsewhere)).isEmpty());
}

TEST_F(MonitoringApplicationsTest, ReleasedRecorderIgnoresRecords) {
    writeSwitches(true, false);
    recorder.reset();
    EXPECT_EQ(observer->subject.subscriberCount(), 0u);
    observer->subject.send(span("xterm", "debian-xterm.desktop"));
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    EXPECT_TRUE(queryStats("SELECT * FROM stats_application").empty());
}

// Another program holds the write lock for ten seconds while a span ends every second:
// the thread that ends the spans never waits on the lock, and every span lands once the
// lock is gone, in order, with the lengths and the create_time it had when it ended.
TEST_F(MonitoringApplicationsTest, SpansEndingUnderATenSecondLockLandAfterwardsInOrderWithoutBlocking) {
    writeSwitches(true, false);
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StatisticsDatabase::path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto locked = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    int spans = 0;
    for (; std::chrono::steady_clock::now() - locked < std::chrono::seconds(10); ++spans) {
        const auto due = locked + std::chrono::seconds(spans);
        std::this_thread::sleep_until(due);
        const auto started = std::chrono::steady_clock::now();
        observer->subject.send(std::make_shared<OVApplicationInfo>("span" + std::to_string(spans), "x.desktop",
                                                                   nullptr, 1.25 + spans, 0.5 * spans));
        longest = std::max(longest, std::chrono::steady_clock::now() - started);
    }
    EXPECT_GT(writer->keptRows(), 0u) << "the lock held the rows back";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));

    // A switch read and a category lookup per span; the old insert waited up to 5 s.
    EXPECT_LT(longest, std::chrono::milliseconds(100));
    RecordProperty("longest_span_end_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
    auto rows = queryStats("SELECT name, time_use, time_non_use, create_time FROM stats_application ORDER BY id");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(spans));
    for (int i = 0; i < spans; ++i) {
        EXPECT_EQ(rows[i][0], "span" + std::to_string(i));
        EXPECT_EQ(std::stod(rows[i][1]), 1.25 + i);
        EXPECT_EQ(std::stod(rows[i][2]), 0.5 * i);
    }
    // Second-resolution texts taken a second apart, not at the insert after the lock.
    EXPECT_LT(rows.front()[3], rows.back()[3]);
}

// A reader holding its lock for a moment (the companion application reading the rows) is
// waited for: the row lands in that round, with no line about a database that cannot be
// written and no pause of seconds behind it.
TEST_F(MonitoringApplicationsTest, ARowWaitsOutAReadersShortLockInsteadOfPausing) {
    writeSwitches(true, false);
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(StatisticsDatabase::path().c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM stats_application", nullptr, nullptr, nullptr),
              SQLITE_OK);
    testsupport::CapturedStdout captured;
    observer->subject.send(span("while read", "x.desktop", icon(Qt::green)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(reader);
    finish();
    const bool written = writer->flush(std::chrono::seconds(2));
    EXPECT_EQ(captured.take(), "") << "the round gave up and paused";
    EXPECT_TRUE(written);
    EXPECT_EQ(queryStats("SELECT name FROM stats_application"),
              (std::vector<std::vector<std::string>>{{"while read"}}));
}

// An executable or desktop entry named in Latin-1 (bytes that are not UTF-8) is stored as
// text the companion's readers can decode, here Python's sqlite3, and its icon file is the
// digest of the name as stored, so it is found from the row.
TEST_F(MonitoringApplicationsTest, NamesThatAreNotUtf8AreStoredAsTextTheReadersDecode) {
    writeSwitches(true, false);
    observer->subject.send(span("caf\xE9-tool", "\xFF\xFEnotes.desktop", icon(Qt::red)));
    observer->subject.send(span("gr\xC3\xBC\xC3\x9F" "e", "gruesse.desktop", icon(Qt::blue)));
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));

    const char* reader = R"(
import hashlib, os, sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT name FROM stats_application ORDER BY id").fetchall()
for (name,) in rows:
    icon = os.path.join(sys.argv[2], hashlib.md5(name.encode("utf-8")).hexdigest() + ".png")
    print(name.encode("unicode_escape").decode("ascii"), os.path.isfile(icon))
)";
    // popen rather than QProcess: its child never runs our code, also under ThreadSanitizer.
    const std::string script = FolderPaths::icons() + "/../read-names.py";
    std::ofstream(script) << reader;
    auto quoted = [](const std::string& text) { return "'" + text + "'"; };
    std::string command = std::string(ORVELIN_PYTHON3) + " " + quoted(script) + " " +
                          quoted(StatisticsDatabase::path()) + " " + quoted(FolderPaths::icons());
    FILE* python = ::popen(command.c_str(), "r");
    ASSERT_NE(python, nullptr);
    std::string output;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, python)) output.append(buffer, n);
    EXPECT_EQ(::pclose(python), 0);
    EXPECT_EQ(output, "caf\\ufffd-tool True\ngr\\xfc\\xdfe True\n");
}

// The whole road with the real observer, while the first application's lookup is held as
// by a mount that stops answering: every activation returns at once, the spans keep the
// lengths cut at their activations, and the rows wait (a row is never written before the
// one of an earlier span) and land in order with the time each span ended. A lookup that
// finds no application costs its own span only.
TEST_F(MonitoringApplicationsTest, SpansWhoseApplicationIsStillLookedUpLandInOrderWithTheTimesTheyEnded) {
    writeSwitches(true, false);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    struct Opens {
        std::promise<void>& gate;
        ~Opens() {
            try {
                gate.set_value();
            } catch (const std::future_error&) {}
        }
    } opensAtTheEnd{gate};
    auto workspace = std::make_shared<FakeWorkspace>();
    auto clock = std::make_shared<FakeClock>();
    auto observerOfTheRoad = ObserverApplications::make(workspace, nullptr, nullptr, clock);
    MonitoringApplications road(std::make_shared<ConfigGroup>(), observerOfTheRoad,
                                std::make_shared<RepositorySQLiteApplicationStatistics>(writer));
    auto held = [&](std::optional<RunningApplication> application) {
        return ApplicationLookup::start([opened, application] {
            opened.wait();
            return application;
        });
    };

    const auto started = std::chrono::steady_clock::now();
    workspace->activate(held(application("first")));
    clock->advance(5);
    workspace->activate(held(std::nullopt));  // the first span ends here
    clock->advance(6);
    workspace->activate(application("second"));  // the span of nothing is lost
    clock->advance(7);
    const std::string endedFrom = localNowString(DateFormatStyle::dateTime);
    workspace->activate(application("third"));  // the second span ends here
    const std::string endedBy = localNowString(DateFormatStyle::dateTime);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100))
        << "an activation waited for a lookup";
    EXPECT_FALSE(road.finishRecords(std::chrono::steady_clock::now() + std::chrono::milliseconds(300)));
    EXPECT_TRUE(queryStats("SELECT * FROM stats_application").empty()) << "a row went ahead of an earlier span";

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a later second for a late row
    gate.set_value();
    ASSERT_TRUE(road.finishRecords(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    auto rows = queryStats("SELECT name, time_use, create_time FROM stats_application ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "first");
    EXPECT_EQ(std::stod(rows[0][1]), 5.0);
    EXPECT_EQ(rows[1][0], "second");
    EXPECT_EQ(std::stod(rows[1][1]), 7.0);
    EXPECT_TRUE(rows[1][2] == endedFrom || rows[1][2] == endedBy) << rows[1][2] << " is not when the span ended";
    EXPECT_LE(rows[0][2], rows[1][2]);
}
