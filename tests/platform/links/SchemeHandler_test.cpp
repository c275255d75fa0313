/*
 * Tests links::schemeHandler, which names the desktop entry that opens "ovc" links, against folder
 * trees written into a temporary directory, and tests how XdgFolders::fromEnvironment reads
 * XDG_DATA_DIRS. The fixture's put and fifo helpers write below root, and folders() maps root's
 * subfolders into an XdgFolders value, so root has to be set before any file is written or
 * folders() is called. The table test gives each case a fresh numbered subfolder, so no case sees
 * another's files.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utility>

#include "platform/links/SchemeHandler.h"

namespace {

// A desktop of fixture folders: "config", "etc" (a configuration dir), "home" (the data
// home), "usr" (a data dir); files named below them.
class SchemeHandlerTest : public ::testing::Test {
protected:
    // Joins root and the relative path with one slash, e.g. root "/tmp/x" and "usr/a.desktop" give
    // "/tmp/x/usr/a.desktop".
    std::string at(const std::string& relative) const { return root + "/" + relative; }
    void put(const std::string& relative, const std::string& content) {
        // Makes the parent folders first, so a nested path such as
        // "usr/applications/vendor/companion.desktop" needs only one call.
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the next line runs.
        std::ofstream(at(relative)) << content;
    }
    void fifo(const std::string& relative) {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        // A failing ASSERT here returns only from this helper, not from the calling test.
        ASSERT_EQ(::mkfifo(at(relative).c_str(), 0600), 0);
    }
    // No desktop names by default; the table test passes {"xfce"}, which is what lets its
    // "config/xfce-mimeapps.list" case win over "config/mimeapps.list".
    links::XdgFolders folders(std::vector<std::string> desktops = {}) const {
        return {at("config"), {at("etc")}, at("home"), {at("usr")}, std::move(desktops)};
    }
    // The MimeType line is left out for an empty argument, so entry("") is an application that
    // names no type; extra text is appended and stays in the [Desktop Entry] group unless it opens
    // a new one.
    static std::string entry(const std::string& mimeTypes, const std::string& extra = "") {
        return "[Desktop Entry]\nType=Application\nName=Companion\nExec=companion %u\n" +
               (mimeTypes.empty() ? "" : "MimeType=" + mimeTypes + "\n") + extra;
    }
    // dir must be declared before root: members are initialised in declaration order, and root
    // reads dir.path().
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
};

}  // namespace

TEST_F(SchemeHandlerTest, FindsTheHandlerAsTheMimeAssociationRulesHaveIt) {
    struct File {
        std::string path, content;
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        std::optional<std::string> handler;
    } cases[] = {
        {"nothing installed", {}, std::nullopt},
        {"only a web browser", {{"usr/applications/browser.desktop", entry("x-scheme-handler/https;")}}, std::nullopt},
        {"an entry that names the scheme", {{"home/applications/companion.desktop", entry("text/plain;x-scheme-handler/ovc;")}},
         "companion.desktop"},
        {"the type's letter case", {{"usr/applications/companion.desktop", entry("X-Scheme-Handler/OVC")}}, "companion.desktop"},
        {"an entry in a subfolder has a dashed ID",
         {{"usr/applications/vendor/companion.desktop", entry("x-scheme-handler/ovc;")}}, "vendor-companion.desktop"},
        {"a hidden entry", {{"home/applications/companion.desktop", entry("x-scheme-handler/ovc;", "Hidden=true\n")}},
         std::nullopt},
        {"an entry that is no application",
         {{"home/applications/companion.desktop", "[Desktop Entry]\nType=Link\nURL=x\nMimeType=x-scheme-handler/ovc;\n"}},
         std::nullopt},
        {"the type in another group only",
         {{"home/applications/companion.desktop", entry("") + "[Desktop Action x]\nMimeType=x-scheme-handler/ovc;\n"}},
         std::nullopt},
        {"a user's default among several",
         {{"usr/applications/a.desktop", entry("x-scheme-handler/ovc;")},
          {"usr/applications/b.desktop", entry("x-scheme-handler/ovc;")},
          {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/ovc=b.desktop;a.desktop;\n"}},
         "b.desktop"},
        {"a default that is not installed gives way to the next",
         {{"usr/applications/a.desktop", entry("")},
          {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/ovc=gone.desktop;a.desktop\n"}},
         "a.desktop"},
        {"the desktop's own list first",
         {{"usr/applications/a.desktop", entry("")}, {"usr/applications/b.desktop", entry("")},
          {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/ovc=a.desktop\n"},
          {"config/xfce-mimeapps.list", "[Default Applications]\nx-scheme-handler/ovc=b.desktop\n"}},
         "b.desktop"},
        {"an added association of an entry that does not name the type",
         {{"home/applications/a.desktop", entry("")},
          {"home/applications/mimeapps.list", "[Added Associations]\nx-scheme-handler/ovc=a.desktop;\n"}},
         "a.desktop"},
        {"the system's old defaults.list",
         {{"usr/applications/a.desktop", entry("")},
          {"usr/applications/defaults.list", "[Default Applications]\nx-scheme-handler/ovc=a.desktop\n"}},
         "a.desktop"},
        {"a removed association",
         {{"usr/applications/companion.desktop", entry("x-scheme-handler/ovc;")},
          {"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/ovc=companion.desktop;\n"}},
         std::nullopt},
        {"a removal in a lower folder leaves the higher one's entries",
         {{"home/applications/companion.desktop", entry("x-scheme-handler/ovc;")},
          {"usr/applications/mimeapps.list", "[Removed Associations]\nx-scheme-handler/ovc=companion.desktop;\n"}},
         "companion.desktop"},
        {"a configuration dir's list",
         {{"usr/applications/a.desktop", entry("")}, {"etc/mimeapps.list", "[Default Applications]\nx-scheme-handler/ovc=a.desktop\n"}},
         "a.desktop"},
        {"another scheme's line", {{"usr/applications/a.desktop", entry("")},
                                   {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/ovcx=a.desktop\n"}},
         std::nullopt},
    };
    // Case folders are named "1", "2", …; the first case reads an empty tree.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving root per case gives each case an untouched tree, because the files of earlier
        // cases stay in their own folders.
        root = dir.filePath(QString::number(++n)).toStdString();
        for (const auto& file : c.files) put(file.path, file.content);
        EXPECT_EQ(links::schemeHandler("ovc", folders({"xfce"})), c.handler);
    }
}

// Files any program of the user can plant: a FIFO where a list or an entry should be is
// passed over without waiting, an oversized list is not read.
TEST_F(SchemeHandlerTest, PlantedFilesAreReadBoundedAndNeverWaitedOn) {
    // Traced: the config list is a FIFO and is skipped; the home list's default is a FIFO entry
    // and is skipped; the "etc" list carries 1 MiB of padding and is not read. So only the
    // MimeType line of companion.desktop is left to decide.
    put("usr/applications/companion.desktop", entry("x-scheme-handler/ovc;"));
    fifo("config/mimeapps.list");
    fifo("home/applications/fifo.desktop");
    put("home/applications/mimeapps.list", "[Default Applications]\nx-scheme-handler/ovc=fifo.desktop\n");
    put("usr/applications/other.desktop", entry(""));
    // 1 << 20 is 1048576 filler bytes after the one real line.
    put("etc/mimeapps.list", "[Default Applications]\nx-scheme-handler/ovc=other.desktop\n" + std::string(1 << 20, '#'));
    EXPECT_EQ(links::schemeHandler("ovc", folders()), "companion.desktop");
}

TEST(XdgFolders, RelativeOrEmptyValuesGiveTheDefaults) {
    struct Case {
        const char* name;
        const char* dataDirs;
        std::vector<std::string> expected;
    } cases[] = {
        {"unset", nullptr, {"/usr/local/share", "/usr/share"}},
        {"empty", "", {"/usr/local/share", "/usr/share"}},
        {"only relative", "share:./more", {"/usr/local/share", "/usr/share"}},
        {"relative parts skipped", "/opt/share:share::/srv/share", {"/opt/share", "/srv/share"}},
    };
    // getenv's pointer may not survive a later setenv or unsetenv, so the text is copied into kept
    // before the cases change the variable.
    const char* saved = std::getenv("XDG_DATA_DIRS");
    const std::string kept = saved ? saved : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is split at colons; empty and relative parts are dropped, absolute ones kept
        // in order, and the defaults are used when nothing is left.
        if (c.dataDirs) setenv("XDG_DATA_DIRS", c.dataDirs, 1);
        else unsetenv("XDG_DATA_DIRS");
        EXPECT_EQ(links::XdgFolders::fromEnvironment().dataDirs, c.expected);
    }
    // Restores the variable as it was, or removes it again, so that later tests see the same
    // environment.
    if (saved) setenv("XDG_DATA_DIRS", kept.c_str(), 1);
    else unsetenv("XDG_DATA_DIRS");
}
