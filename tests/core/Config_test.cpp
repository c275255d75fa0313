/*
 * Tests how ConfigGroup reads the two statistics switches and how Config reads and writes the disk
 * usage data, each against a property-list file inside a ScopedHome scratch home. Small helpers
 * write raw bytes, wrap a body in an XML plist envelope and re-encode it in libplist's binary
 * form, so each case can be tried in both encodings. ConfigGroup must read any missing, malformed
 * or wrongly typed value as false and reread the file on every call. Config must keep foreign keys
 * when it writes, write XML, and leave absent, foreign or linked files untouched. The last two
 * tests feed each kind of outside data from outsideCases through expectEveryCaseAbsent, which
 * requires an absent result within ten seconds.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Config.h"
#include "core/ConfigGroup.h"
#include "platform/files/RegularFile.h"
#include "platform/plist/PropertyList.h"
#include "support/LibplistNode.h"
#include "support/OutsideData.h"
#include "support/TestSupport.h"

namespace {

// Truncate makes a shorter write fully replace earlier content. An ASSERT failure here returns
// only from this helper: the failure is recorded, but the calling test goes on.
void writeBytes(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The body goes between the plist tags verbatim with no escaping, so it must be exactly one value
// such as a dict or an array.
std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// The same content in libplist's binary form.
std::string binaryOf(const std::string& xml) {
    // Round trip: the XML is parsed by libplist and encoded again, so both forms hold the same
    // keys and values.
    testsupport::PlistNode node = testsupport::parseNode(plist::Bytes(xml.begin(), xml.end()));
    auto bytes = testsupport::binaryOf(node.get());
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Each row names the file content and the value expected for both keys. Every row except the two
// "both keys" rows expects false for both.
TEST(ConfigGroup, ReadsTheBooleanAndTreatsEverythingElseAsFalse) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config_share.plist");
    struct Case {
        const char* what;
        // The missing-file row relies on this rule: an empty content skips writing, so the unlink
        // above leaves no file.
        std::string content;  // empty: no file
        bool apps;
        bool urls;
    };
    const std::string both = xmlPlist("<dict><key>isEnabledAppsStatistics</key><true/>"
                                      "<key>isEnabledUrlStatistics</key><false/></dict>");
    // The XML and binary rows carry the same dict, so agreeing results show the reader accepts
    // both encodings. The remaining rows cover a wrong type, a wrong top-level container, JSON
    // text, a cut-off binary and a valid magic followed by junk.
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
    // The unlink at the start of each pass keeps one row's file from leaking into the next.
    for (const auto& c : cases) {
        ::unlink(path.c_str());
        if (!c.content.empty()) writeBytes(path, c.content);
        // A fresh group per row, so nothing read for an earlier row can carry over.
        ConfigGroup group(path);
        EXPECT_EQ(group.value(ConfigGroupKey::isEnabledAppsStatistics), c.apps) << c.what;
        EXPECT_EQ(group.value(ConfigGroupKey::isEnabledUrlStatistics), c.urls) << c.what;
    }
}

// The group is built before the file exists and is then read after each of two writes. The second
// expectation passes only if the value is read from disk on that call, not kept from construction
// or the first read.
TEST(ConfigGroup, SeesAChangeOnTheVeryNextCall) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config_share.plist");
    ConfigGroup group(path);
    writeBytes(path, xmlPlist("<dict><key>isEnabledUrlStatistics</key><false/></dict>"));
    EXPECT_FALSE(group.value(ConfigGroupKey::isEnabledUrlStatistics));
    writeBytes(path, xmlPlist("<dict><key>isEnabledUrlStatistics</key><true/></dict>"));
    EXPECT_TRUE(group.value(ConfigGroupKey::isEnabledUrlStatistics));
}

// The starting file is binary and holds two unrelated keys, "keep" (a string) and "n" (an
// integer). Both must survive a write, and the rewritten file must be XML.
TEST(Config, WritesDiskUsageKeepingEveryOtherKey) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config.plist");
    writeBytes(path, binaryOf(xmlPlist("<dict><key>keep</key><string>me</string><key>n</key><integer>7</integer></dict>")));
    Config config(path);
    EXPECT_EQ(config.getDiskUsage(), std::nullopt);  // key absent
    config.setDiskUsage(Data{1, 2, 3});
    EXPECT_EQ(config.getDiskUsage(), (Data{1, 2, 3}));
    // Setting empty data stores an empty data value, so the next read gives an empty Data rather
    // than nullopt.
    config.setDiskUsage({});
    EXPECT_EQ(config.getDiskUsage(), Data{});  // empty data, not absent

    // Reads the written file with a cap of 1 << 20 bytes (1 MiB), far above what this small file
    // needs.
    auto written = files::readRegularFile(path, 1 << 20);
    ASSERT_TRUE(written);
    testsupport::PlistNode root = testsupport::parseNode(*written);
    ASSERT_TRUE(root);
    char* text = nullptr;
    // plist_get_string_val hands back an allocated copy, which is why the text is released with
    // free once it has been compared.
    plist_get_string_val(plist_dict_get_item(root.get(), "keep"), &text);
    EXPECT_STREQ(text, "me");
    std::free(text);
    EXPECT_NE(plist_dict_get_item(root.get(), "n"), nullptr);
    // The file is read a second time only to check its first five bytes, which show the encoding.
    auto bytes = files::readRegularFile(path, 1 << 20);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 5), "<?xml");  // written as XML
}

// First, a write with no file present must not create one. Then each foreign content must read as
// absent: non-plist text, an array at the top, and diskUsage stored as a string.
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
    // The array file is put back before a write, and its bytes must come out unchanged.
    writeBytes(path, foreign[1]);
    config.setDiskUsage(Data{9});
    auto bytes = files::readRegularFile(path, 1 << 20);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), foreign[1]) << "a foreign file is left alone";
}

// config.plist is a symlink to a separate valid file that already holds diskUsage. The write must
// change neither the target's bytes nor the link itself.
TEST(Config, AWriteNeverGoesThroughALinkPlantedAtTheFile) {
    testsupport::ScopedHome home;
    const std::string victim = home.path("victim.plist");
    const std::string original = xmlPlist("<dict><key>diskUsage</key><data></data></dict>");
    writeBytes(victim, original);
    const std::string path = home.path("config.plist");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    Config(path).setDiskUsage(Data{1});
    auto bytes = files::readRegularFile(victim, 1 << 20);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), original);
    // lstat inspects the link itself rather than its target, so S_ISLNK shows the link was not
    // replaced by a regular file.
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "a link reads as no file: nothing is written";
}

namespace {

// One kind of outside data each; every one holds the key the reader looks for, set, so
// that reading as absent shows the whole file was refused.
struct OutsideCase {
    // Label printed with each failing expectation.
    const char* what;
    // What is put at the path: a FIFO, a directory or a link, or none, in which case content is
    // written as a regular file.
    outsidedata::Planted planted;
    std::string content;
};

// entry is the XML key/value pair and key its bare name, used to build the binary cases. hugeBytes
// sets the padding length for the "huge" case. Every case returned here must read as absent.
std::vector<OutsideCase> outsideCases(const std::string& entry, const std::string& key, std::size_t hugeBytes) {
    using outsidedata::BinaryPlist;
    using outsidedata::Planted;
    // The valid file that the truncated cases are cut from, by half for binary and by 20
    // characters for XML.
    const std::string valid = outsidedata::xmlPlist("<dict>" + entry + "</dict>");
    const std::string validBinary = binaryOf(valid);
    // The deep cases come in two sizes, 100000 and 64 levels. The shallow one shows that nesting
    // is refused even when the file is small.
    std::vector<OutsideCase> cases = {
        {"FIFO", Planted::fifo, ""},
        {"directory", Planted::directory, ""},
        {"link to a valid file", Planted::link, ""},
        {"empty", Planted::none, ""},
        {"truncated binary", Planted::none, validBinary.substr(0, validBinary.size() / 2)},
        {"truncated XML", Planted::none, valid.substr(0, valid.size() - 20)},
        {"huge", Planted::none,
         outsidedata::xmlPlist("<dict>" + entry + "<key>pad</key><string>" + std::string(hugeBytes, 'x') +
                               "</string></dict>")},
        {"deep XML", Planted::none, outsidedata::deepXml(entry, 100000)},
        {"deep XML within the size", Planted::none, outsidedata::deepXml(entry, 64)},
        {"deep binary", Planted::none, outsidedata::text(outsidedata::deepBinary(key, 100000))},
        {"deep binary within the size", Planted::none, outsidedata::text(outsidedata::deepBinary(key, 64))},
        {"NUL in an XML string", Planted::none,
         outsidedata::xmlPlist("<dict>" + entry + "<key>s</key><string>a" + std::string(1, '\0') + "b</string></dict>")},
        {"NUL in an XML key", Planted::none,
         outsidedata::xmlPlist("<dict>" + entry + "<key>a" + std::string(1, '\0') + "b</key><true/></dict>")},
    };
    // A flag entry for the binary cases: the key, true, or data for the settings file.
    auto flagged = [&](BinaryPlist& p) {
        // The flag value matches the type each reader expects: data for "diskUsage", a Boolean
        // true for any other key. Without that, the case would read absent because of the value's
        // type rather than the outside data.
        return std::make_pair(p.ascii(key), key == "diskUsage" ? p.data({1, 2, 3}) : p.boolean(true));
    };
    {
        // Each case gets its own BinaryPlist, since object indices belong to the builder that made
        // them. The flag is added to that builder before the dict that refers to it.
        BinaryPlist p;
        auto flag = flagged(p);
        cases.push_back({"NUL in a binary string", Planted::none,
                         outsidedata::text(p.finish(p.dict({flag, {p.ascii("s"), p.utf16({u'\u00e9', u'\0', u'x'})}})))});
    }
    {
        // Same layout as the case above, but the UTF-16 text with the embedded NUL is a dict key
        // instead of a value.
        BinaryPlist p;
        auto flag = flagged(p);
        cases.push_back({"NUL in a binary key", Planted::none,
                         outsidedata::text(p.finish(p.dict({flag, {p.utf16({u'\u00e9', u'\0', u'k'}), p.boolean(true)}})))});
    }
    {
        // 200 000 references to one object: small on disk, 200 000 nodes in libplist.
        BinaryPlist p;
        auto flag = flagged(p);
        // One Boolean object whose index is repeated 200000 times in the array below.
        std::size_t one = p.boolean(true);
        cases.push_back({"many items in binary", Planted::none,
                         outsidedata::text(p.finish(p.dict({flag, {p.ascii("many"), p.array(std::vector<std::size_t>(200000, one))}})))});
    }
    // The XML counterpart, which writes out 100000 separate true elements.
    cases.push_back({"many items in XML", Planted::none,
                     outsidedata::xmlPlist("<dict>" + entry + "<key>many</key><array>" +
                                           outsidedata::repeat("<true/>", 100000) + "</array></dict>")});
    return cases;
}

// Runs every case from outsideCases against read and requires each to give absent. The valid
// content is written both to the path and to a link target, so the "link to a valid file" case can
// fail only if links themselves are refused.
template <typename Result>
void expectEveryCaseAbsent(const std::string& path, const std::string& validContent, const std::string& key,
                           std::size_t hugeBytes, const std::string& entry, const std::function<Result()>& read,
                           const Result& absent) {
    const std::string linkTarget = path + ".target";
    writeBytes(linkTarget, validContent);
    writeBytes(path, validContent);
    // A present result for the valid file first shows that the absent results below come from the
    // planted data, not from a reader that never finds the key.
    ASSERT_NE(read(), absent) << "the valid file reads as present";
    for (const auto& c : outsideCases(entry, key, hugeBytes)) {
        // plant replaces whatever the previous case left at the path.
        ASSERT_TRUE(outsidedata::plant(c.planted, path, linkTarget)) << c.what;
        // Only the regular-file cases have content to write. The FIFO, directory and link cases
        // are fully set up by plant.
        if (c.planted == outsidedata::Planted::none) writeBytes(path, c.content);
        // Value-initialised, so a read that never returns leaves a defined value to compare.
        Result result{};
        // Measured separately from returnsWithin so the elapsed-time check below covers the whole
        // read.
        const auto started = std::chrono::steady_clock::now();
        // Generous: what this bounds took minutes or for ever before.
        ASSERT_TRUE(outsidedata::returnsWithin(std::chrono::seconds(10), read, result,
                                               c.planted == outsidedata::Planted::fifo ? path : std::string()))
            << c.what << " blocks the reader";
        // The result must equal absent, for example false for the group or nullopt for the
        // settings.
        EXPECT_EQ(result, absent) << c.what;
        // A second bound on the wall time spent in this case, 10 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.what;
    }
}

}  // namespace

// The switch file gets 2 MiB of padding in its "huge" case, and absent means false.
TEST(ConfigGroup, OutsideDataOfEveryKindReadsAsOffQuickly) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config_share.plist");
    const std::string entry = "<key>isEnabledAppsStatistics</key><true/>";
    expectEveryCaseAbsent<bool>(path, outsidedata::xmlPlist("<dict>" + entry + "</dict>"), "isEnabledAppsStatistics",
                                2 * 1024 * 1024, entry,
                                [&] { return ConfigGroup(path).value(ConfigGroupKey::isEnabledAppsStatistics); }, false);
}

// The settings file gets 8 MiB of padding, and absent is an empty optional.
TEST(Config, OutsideDataOfEveryKindReadsAsNoCachedBreakdownQuickly) {
    testsupport::ScopedHome home;
    const std::string path = home.path("config.plist");
    const std::string entry = "<key>diskUsage</key><data>AQID</data>";
    expectEveryCaseAbsent<std::optional<Data>>(path, outsidedata::xmlPlist("<dict>" + entry + "</dict>"), "diskUsage",
                                               8 * 1024 * 1024, entry, [&] { return Config(path).getDiskUsage(); },
                                               std::optional<Data>());
}
