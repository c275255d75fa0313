/*
 * Tests desktop entry lookup and application icons on files written into a temporary folder. The
 * fixture writes entries under named subfolders and reports each match as a path relative to the
 * root, with an empty string for no match. find is checked with window instance, class and
 * executable, and findByAppId with a Wayland app id and executable. applicationIcon is checked on
 * a raster file, on names and paths that don't exist, and on SVG-only icons in a child process
 * that has no Qt plugins.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QTemporaryDir>
#include <fstream>

#include "platform/x11/ApplicationIcon.h"
#include "platform/x11/DesktopEntryIndex.h"

namespace {

// Each test gets its own temporary root, which is removed with the fixture.
class DesktopEntryIndexTest : public ::testing::Test {
protected:
    // The folder is made first because an ofstream does not create missing directories.
    void write(const std::string& folder, const std::string& name, const std::string& text) {
        QDir().mkpath(root.filePath(QString::fromStdString(folder)));
        std::ofstream(root.filePath(QString::fromStdString(folder + "/" + name)).toStdString()) << text;
    }
    std::string folder(const std::string& name) { return root.filePath(QString::fromStdString(name)).toStdString(); }
    // Reduces a match to a path such as "system/term.desktop", or "" when find returns no entry,
    // so cases compare short strings.
    std::string found(const DesktopEntryIndex& index, const std::string& instance, const std::string& klass,
                      const std::string& exe) {
        auto entry = index.find(instance, klass, exe);
        return entry ? QDir(root.path()).relativeFilePath(QString::fromStdString(entry->path)).toStdString() : "";
    }
    QTemporaryDir root;
};

}  // namespace

TEST_F(DesktopEntryIndexTest, FindsTheEntryByWindowClassThenExecutableThenFileName) {
    // Both folders hold editor.desktop; the index below lists "user" first, and the user entry is
    // expected to win.
    write("user", "editor.desktop", "[Desktop Entry]\nType=Application\nExec=/opt/editor/bin/editor %F\nIcon=editor\n");
    write("system", "editor.desktop", "[Desktop Entry]\nType=Application\nExec=other\n");
    // The Exec of the "[Desktop Action new]" section must not count: the "something-else" case
    // expects no entry.
    write("system", "firefox-esr.desktop",
          "[Desktop Entry]\nType=Application\nExec=/usr/lib/firefox-esr/firefox-esr %u\nStartupWMClass=Firefox-esr\n"
          "[Desktop Action new]\nExec=something-else\n");
    // The program runs through env with arguments, yet the xterm case below expects this entry.
    write("system", "term.desktop", "[Desktop Entry]\nType=Application\nExec=env LANG=C xterm -class UXTerm\n");
    // Class "Calc" matches only the file name: the executable xcalc-real appears in no Exec line.
    write("system", "Calc.desktop", "[Desktop Entry]\nType=Application\nExec=calc-launcher\n");
    // Hidden entries and entries of Type=Link are expected never to match.
    write("system", "hidden.desktop", "[Desktop Entry]\nType=Application\nExec=ghost\nHidden=true\n");
    write("system", "link.desktop", "[Desktop Entry]\nType=Link\nExec=linked\n");
    // Folders are given in priority order; the earlier folder hides a same-named entry in the
    // later one.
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
        // The trace names the executable, since several cases share an empty instance or class.
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(found(index, c.instance, c.klass, c.exe), c.entry);
    }
}

TEST(ApplicationIcon, LargestSizeOfAnIconFileAndNoneForUnknownNames) {
    QTemporaryDir dir;
    QString path = dir.filePath("app.png");
    // The pixels are left uninitialised; only the size matters here.
    QImage(96, 96, QImage::Format_ARGB32).save(path);
    auto icon = applicationIcon(path.toStdString());
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(96, 96));
    // Unknown names, missing files and an empty string must all give no icon.
    EXPECT_FALSE(applicationIcon("no-such-icon-name-anywhere").has_value());
    EXPECT_FALSE(applicationIcon((dir.path() + "/missing.png").toStdString()).has_value());
    EXPECT_FALSE(applicationIcon("").has_value());
}

// Debian 13 ships Qt's SVG image and icon plugins apart, and a minimal install lacks them:
// an application whose only icon is scalable (xterm there and on Debian 12) must still
// have one, from its theme's scalable folder or from a path. Run in a process of its own,
// so no plugin is loaded before the library paths are emptied.
TEST(ApplicationIcon, ScalableIconsWithoutQtsSvgPlugins) {
    // EXPECT_EXIT runs the block in a child process, so plugin and theme settings changed here
    // don't reach other tests.
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            QCoreApplication::setLibraryPaths({dir.filePath("no-plugins")});
            const QString icons = dir.filePath("icons");
            QDir().mkpath(icons + "/hicolor/scalable/apps");
            QDir().mkpath(icons + "/hicolor/48x48/apps");
            std::ofstream(QString(icons + "/hicolor/index.theme").toStdString())
                << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n"
                   "[48x48/apps]\nSize=48\nType=Fixed\n\n[scalable/apps]\nSize=48\nType=Scalable\n";
            const QString svgPath = icons + "/hicolor/scalable/apps/mini.term.svg";
            std::ofstream(svgPath.toStdString())
                << "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='24'>"
                   "<rect width='48' height='24' fill='#ff0000'/></svg>";
            QIcon::setThemeSearchPaths({icons});
            QIcon::setThemeName("hicolor");
            int failures = 0;
            for (const QString& value : {QString("mini.term"), svgPath}) {
                // Both a theme name and a full path must work. The 48 x 24 image drawn at width
                // 256 keeps its aspect and becomes 256 x 128, centred from row 64 to 192: (128,
                // 128) is red and (128, 8) transparent.
                auto icon = applicationIcon(value.toStdString());
                // Drawn at the scalable size, its aspect kept: a red band across the middle.
                bool drawn = icon && icon->size() == QSize(256, 256) && icon->pixelColor(128, 128) == QColor(255, 0, 0) &&
                             icon->pixelColor(128, 8).alpha() == 0;
                // The exit code is the number of failures, 0 to 2; the test needs 0.
                if (!drawn) ++failures;
            }
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DesktopEntryIndexTest, AWaylandAppIdNamesItsEntryBeforeEntriesRunningTheSameProgram) {
    // foot ships foot-server.desktop and foot.desktop, both running "foot"; by executable
    // alone the server entry, first by name, would win.
    write("system", "foot-server.desktop", "[Desktop Entry]\nType=Application\nExec=foot --server\n");
    // foot-server.desktop sorts before foot.desktop, and both run foot.
    write("system", "foot.desktop", "[Desktop Entry]\nType=Application\nExec=foot\n");
    // Found by an app id equal to the file name without ".desktop", with no executable given.
    write("system", "org.example.Viewer.desktop", "[Desktop Entry]\nType=Application\nExec=viewer\n");
    // Found by an app id equal to StartupWMClass, not to the file name.
    write("system", "tool.desktop", "[Desktop Entry]\nType=Application\nExec=tool-bin\nStartupWMClass=ToolWindow\n");
    DesktopEntryIndex index({folder("system")});
    auto relative = [&](const std::optional<DesktopEntryIndex::Entry>& entry) {
        return entry ? QDir(root.path()).relativeFilePath(QString::fromStdString(entry->path)).toStdString() : "";
    };
    EXPECT_EQ(relative(index.findByAppId("foot", "/usr/bin/foot")), "system/foot.desktop");
    EXPECT_EQ(relative(index.findByAppId("org.example.Viewer", "")), "system/org.example.Viewer.desktop");
    EXPECT_EQ(relative(index.findByAppId("ToolWindow", "")), "system/tool.desktop");
    // An unknown app id falls back to the executable, whose file name tool-bin matches the Exec
    // line.
    EXPECT_EQ(relative(index.findByAppId("unknown", "/usr/bin/tool-bin")), "system/tool.desktop");
    // An unknown app id with no executable finds nothing.
    EXPECT_EQ(relative(index.findByAppId("unknown", "")), "");
}
