#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Config.h"
#include "core/ConfigGroup.h"
#include "platform/plist/PropertyList.h"
#include "support/TestSupport.h"

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// The same content in libplist's binary form.
std::string binaryOf(const std::string& xml) {
    plist::Node node = plist::parse(plist::Bytes(xml.begin(), xml.end()));
    auto bytes = plist::toBinary(node.get());
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ConfigGroup, ReadsTheBooleanAndTreatsEverythingElseAsFalse) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config_share.plist");
    struct Case {
        const char* what;
        std::string content;  // empty: no file
        bool apps;
        bool urls;
    };
    const std::string both = xmlPlist("<dict><key>isEnabledAppsStatistics</key><true/>"
                                      "<key>isEnabledUrlStatistics</key><false/></dict>");
    const Case cases[] = {
        {"missing file", "", false, false},
        {"xml with both keys", both, true, false},
        {"binary with both keys", binaryOf(both), true, false},
        {"key absent", xmlPlist("<dict><key>other</key><true/></dict>"), false, false},
        {"text where a Boolean is expected", xmlPlist("<dict><key>isEnabledAppsStatistics</key><string>true</string></dict>"), false, false},
        {"integer where a Boolean is expected", xmlPlist("<dict><key>isEnabledUrlStatistics</key><integer>1</integer></dict>"), false, false},
        {"array at the top", xmlPlist("<array><true/></array>"), false, false},
        {"not a property list", "{\"isEnabledAppsStatistics\": true}", false, false},
        {"truncated binary", binaryOf(both).substr(0, 20), false, false},
        {"garbage after the binary magic", std::string("bplist00") + std::string(40, '\xff'), false, false},
    };
    for (const auto& c : cases) {
        ::unlink(path.c_str());
        if (!c.content.empty()) writeBytes(path, c.content);
        ConfigGroup group(path);
        EXPECT_EQ(group.value(ConfigGroupKey::isEnabledAppsStatistics), c.apps) << c.what;
        EXPECT_EQ(group.value(ConfigGroupKey::isEnabledUrlStatistics), c.urls) << c.what;
    }
}

TEST(ConfigGroup, SeesAChangeOnTheVeryNextCall) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config_share.plist");
    ConfigGroup group(path);
    writeBytes(path, xmlPlist("<dict><key>isEnabledUrlStatistics</key><false/></dict>"));
    EXPECT_FALSE(group.value(ConfigGroupKey::isEnabledUrlStatistics));
    writeBytes(path, xmlPlist("<dict><key>isEnabledUrlStatistics</key><true/></dict>"));
    EXPECT_TRUE(group.value(ConfigGroupKey::isEnabledUrlStatistics));
}

TEST(Config, WritesDiskUsageKeepingEveryOtherKey) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config.plist");
    writeBytes(path, binaryOf(xmlPlist("<dict><key>keep</key><string>me</string><key>n</key><integer>7</integer></dict>")));
    Config config(path);
    EXPECT_EQ(config.getDiskUsage(), std::nullopt);  // key absent
    config.setDiskUsage(Data{1, 2, 3});
    EXPECT_EQ(config.getDiskUsage(), (Data{1, 2, 3}));
    config.setDiskUsage({});
    EXPECT_EQ(config.getDiskUsage(), Data{});  // empty data, not absent

    plist::Node root = plist::parseFile(path);
    ASSERT_TRUE(root);
    char* text = nullptr;
    plist_get_string_val(plist_dict_get_item(root.get(), "keep"), &text);
    EXPECT_STREQ(text, "me");
    std::free(text);
    EXPECT_NE(plist_dict_get_item(root.get(), "n"), nullptr);
    auto bytes = plist::readFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 5), "<?xml");  // written as XML
}

TEST(Config, UnreadableOrForeignFilesReadAsAbsentAndAreNeverCreatedOrReplaced) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config.plist");
    Config config(path);
    config.setDiskUsage(Data{9});
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "no file is created";

    const std::string foreign[] = {"not a plist", xmlPlist("<array/>"),
                                   xmlPlist("<dict><key>diskUsage</key><string>x</string></dict>")};
    for (const auto& content : foreign) {
        writeBytes(path, content);
        EXPECT_EQ(config.getDiskUsage(), std::nullopt) << content;
    }
    writeBytes(path, foreign[1]);
    config.setDiskUsage(Data{9});
    auto bytes = plist::readFile(path);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), foreign[1]) << "a foreign file is left alone";
}

TEST(Config, AWriteReplacesALinkPlantedAtTheFileInsteadOfFollowingIt) {
    testsupport::ScopedHome home;
    const std::string victim = home.path("victim.plist");
    const std::string original = xmlPlist("<dict><key>diskUsage</key><data></data></dict>");
    writeBytes(victim, original);
    const std::string path = home.path("config.plist");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    Config(path).setDiskUsage(Data{1});
    auto bytes = plist::readFile(victim);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), original);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
