#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <optional>

#include "platform/x11/ApplicationIcon.h"
#include "platform/x11/DesktopEntryIndex.h"
#include "support/TestSupport.h"

namespace {

class DesktopEntryIndexTest : public ::testing::Test {
protected:
    void write(const std::string& folder, const std::string& name, const std::string& text) {
        QDir().mkpath(root.filePath(QString::fromStdString(folder)));
        std::ofstream(root.filePath(QString::fromStdString(folder + "/" + name)).toStdString()) << text;
    }
    std::string folder(const std::string& name) { return root.filePath(QString::fromStdString(name)).toStdString(); }
    std::string found(const DesktopEntryIndex& index, const std::string& instance, const std::string& klass,
                      const std::string& exe) {
        auto entry = index.find(instance, klass, exe);
        return entry ? QDir(root.path()).relativeFilePath(QString::fromStdString(entry->path)).toStdString() : "";
    }
    QTemporaryDir root;
};

}  // namespace

TEST_F(DesktopEntryIndexTest, FindsTheEntryByWindowClassThenExecutableThenFileName) {
    write("user", "editor.desktop", "[Desktop Entry]\nType=Application\nExec=/opt/editor/bin/editor %F\nIcon=editor\n");
    write("system", "editor.desktop", "[Desktop Entry]\nType=Application\nExec=other\n");
    write("system", "firefox-esr.desktop",
          "[Desktop Entry]\nType=Application\nExec=/usr/lib/firefox-esr/firefox-esr %u\nStartupWMClass=Firefox-esr\n"
          "[Desktop Action new]\nExec=something-else\n");
    write("system", "term.desktop", "[Desktop Entry]\nType=Application\nExec=env LANG=C xterm -class UXTerm\n");
    write("system", "Calc.desktop", "[Desktop Entry]\nType=Application\nExec=calc-launcher\n");
    write("system", "hidden.desktop", "[Desktop Entry]\nType=Application\nExec=ghost\nHidden=true\n");
    write("system", "link.desktop", "[Desktop Entry]\nType=Link\nExec=linked\n");
    DesktopEntryIndex index({folder("user"), folder("system")});

    struct Case {
        const char* instance;
        const char* klass;
        const char* exe;
        const char* entry;
    };
    for (Case c : {
             Case{"Navigator", "Firefox-esr", "/usr/lib/firefox-esr/firefox-esr", "system/firefox-esr.desktop"},
             Case{"", "", "/opt/editor/bin/editor", "user/editor.desktop"},  // the earlier folder hides the later
             Case{"xterm", "XTerm", "/usr/bin/xterm", "system/term.desktop"},
             Case{"calc", "Calc", "/usr/bin/xcalc-real", "system/Calc.desktop"},
             Case{"ghost", "Ghost", "/usr/bin/ghost", ""},
             Case{"linked", "Linked", "/usr/bin/linked", ""},
             Case{"something-else", "", "/usr/bin/something-else", ""},
         }) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(found(index, c.instance, c.klass, c.exe), c.entry);
    }
}

TEST(ApplicationIcon, LargestSizeOfAnIconFileAndNoneForUnknownNames) {
    QTemporaryDir dir;
    QString path = dir.filePath("app.png");
    QImage(96, 96, QImage::Format_ARGB32).save(path);
    auto icon = applicationIcon(path.toStdString());
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(96, 96));
    EXPECT_FALSE(applicationIcon("no-such-icon-name-anywhere").has_value());
    EXPECT_FALSE(applicationIcon((dir.path() + "/missing.png").toStdString()).has_value());
    EXPECT_FALSE(applicationIcon("").has_value());
}

TEST_F(DesktopEntryIndexTest, AWaylandAppIdNamesItsEntryBeforeEntriesRunningTheSameProgram) {
    // foot ships foot-server.desktop and foot.desktop, both running "foot"; by executable
    // alone the server entry, first by name, would win.
    write("system", "foot-server.desktop", "[Desktop Entry]\nType=Application\nExec=foot --server\n");
    write("system", "foot.desktop", "[Desktop Entry]\nType=Application\nExec=foot\n");
    write("system", "org.example.Viewer.desktop", "[Desktop Entry]\nType=Application\nExec=viewer\n");
    write("system", "tool.desktop", "[Desktop Entry]\nType=Application\nExec=tool-bin\nStartupWMClass=ToolWindow\n");
    DesktopEntryIndex index({folder("system")});
    auto relative = [&](const std::optional<DesktopEntryIndex::Entry>& entry) {
        return entry ? QDir(root.path()).relativeFilePath(QString::fromStdString(entry->path)).toStdString() : "";
    };
    EXPECT_EQ(relative(index.findByAppId("foot", "/usr/bin/foot")), "system/foot.desktop");
    EXPECT_EQ(relative(index.findByAppId("org.example.Viewer", "")), "system/org.example.Viewer.desktop");
    EXPECT_EQ(relative(index.findByAppId("ToolWindow", "")), "system/tool.desktop");
    EXPECT_EQ(relative(index.findByAppId("unknown", "/usr/bin/tool-bin")), "system/tool.desktop");
    EXPECT_EQ(relative(index.findByAppId("unknown", "")), "");
}

// Flatpak's and Snap's exported entries are found also where the session's XDG_DATA_DIRS
// leaves them out, after the folders it names; a folder it names keeps its place.
TEST(DesktopEntryIndexFolders, SandboxExportsAreSearchedLikeTheOthers) {
    testsupport::ScopedHome home;
    unsetenv("FLATPAK_USER_DIR");
    const char* oldDirs = std::getenv("XDG_DATA_DIRS");
    const char* oldSystem = std::getenv("FLATPAK_SYSTEM_DIR");
    std::optional<std::string> savedDirs = oldDirs ? std::optional<std::string>(oldDirs) : std::nullopt;
    std::optional<std::string> savedSystem = oldSystem ? std::optional<std::string>(oldSystem) : std::nullopt;
    const std::string user = home.path("home/.local/share");
    const std::string system = home.path("system-flatpak");
    setenv("FLATPAK_SYSTEM_DIR", system.c_str(), 1);
    struct Case {
        const char* name;
        std::string dataDirs;
        std::vector<std::string> folders;
    } cases[] = {
        {"session without the exports", "/usr/share",
         {user + "/applications", "/usr/share/applications", user + "/flatpak/exports/share/applications",
          system + "/exports/share/applications", "/var/lib/snapd/desktop/applications"}},
        {"session naming the system's exports first", system + "/exports/share:/usr/share",
         {user + "/applications", system + "/exports/share/applications", "/usr/share/applications",
          user + "/flatpak/exports/share/applications", "/var/lib/snapd/desktop/applications"}},
    };
    for (const auto& c : cases) {
        setenv("XDG_DATA_DIRS", c.dataDirs.c_str(), 1);
        EXPECT_EQ(DesktopEntryIndex::defaultFolders(), c.folders) << c.name;
    }
    // An exported entry is found by its application id.
    QDir().mkpath(QString::fromStdString(user + "/flatpak/exports/share/applications"));
    std::ofstream(user + "/flatpak/exports/share/applications/org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nExec=/usr/bin/flatpak run org.example.Notes\n";
    setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    auto entry = DesktopEntryIndex().findByAppId("org.example.Notes", {});
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->path, user + "/flatpak/exports/share/applications/org.example.Notes.desktop");

    if (savedDirs) setenv("XDG_DATA_DIRS", savedDirs->c_str(), 1);
    else unsetenv("XDG_DATA_DIRS");
    if (savedSystem) setenv("FLATPAK_SYSTEM_DIR", savedSystem->c_str(), 1);
    else unsetenv("FLATPAK_SYSTEM_DIR");
}
