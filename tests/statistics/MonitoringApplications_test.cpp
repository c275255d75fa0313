#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "core/FileManager.h"
#include "statistics/IconFile.h"
#include "statistics/Md5.h"
#include "statistics/MonitoringApplications.h"
#include "statistics/OVApplicationInfo.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "core/ConfigGroup.h"
#include "StatisticsFixtures.h"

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
    return std::make_shared<OVApplicationInfo>(name, bundle, std::move(image), 12.3456789, 0.5);
}

class MonitoringApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileManager::createAppFolders();
        auto repository = std::make_shared<RepositorySQLiteApplicationStatistics>();
        repository->createTable();
        recorder = std::make_unique<MonitoringApplications>(std::make_shared<ConfigGroup>(), observer, repository);
    }
    std::string iconPath(const std::string& name) { return IconFile::pathFor(name); }

    ScopedHome home;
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
    EXPECT_TRUE(queryStats("SELECT * FROM stats_application").empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(iconPath("xterm"))));
}

TEST_F(MonitoringApplicationsTest, FirstIconOfANameStaysAndARecordWithoutIconStillGetsItsRow) {
    writeSwitches(true, false);
    observer->subject.send(span("tool", "a.desktop", icon(Qt::red)));
    observer->subject.send(span("tool", "b.desktop", icon(Qt::blue, 64)));
    observer->subject.send(span("bare", "bare"));
    QImage stored(QString::fromStdString(iconPath("tool")));
    EXPECT_EQ(stored.size(), QSize(48, 48));
    EXPECT_EQ(stored.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(iconPath("bare"))));
    EXPECT_EQ(queryStats("SELECT name FROM stats_application").size(), 3u);
    // Nothing half-written is left beside the icons.
    EXPECT_EQ(QDir(QString::fromStdString(FolderPaths::icons())).entryList(QDir::Files).size(), 1);
}

TEST_F(MonitoringApplicationsTest, MissingBaseFolderPrintsTheNotOpenErrorAndKeepsTheIcon) {
    writeSwitches(true, false);
    QDir(QString::fromStdString(FolderPaths::base())).removeRecursively();
    testing::internal::CaptureStdout();
    observer->subject.send(span("it's \"x\"", "x.desktop", icon(Qt::green)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data base not opening\n");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(iconPath("it's \"x\""))));
}

TEST_F(MonitoringApplicationsTest, ReleasedRecorderIgnoresRecords) {
    writeSwitches(true, false);
    recorder.reset();
    EXPECT_EQ(observer->subject.subscriberCount(), 0u);
    observer->subject.send(span("xterm", "debian-xterm.desktop"));
    EXPECT_TRUE(queryStats("SELECT * FROM stats_application").empty());
}
