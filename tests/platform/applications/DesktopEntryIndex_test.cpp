/*
 * Tests the desktop-entry index and the application-icon loader against scratch folders. The
 * fixture writes entries below a temporary root and reports a found entry as its path relative to
 * that root, or as an empty string when none is found. The cases cover matching a window by class,
 * executable, file name or application id, and desktop-file ids in subfolders, where earlier
 * folders hide later ones. They also cover what keeps an entry out, how a kept index follows
 * changes on refresh, the default folders built from the environment, and icons from paths and
 * themes, including planted FIFOs, devices and huge files that must be passed over within a time
 * limit.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "support/OutsideData.h"
#include <optional>

#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "support/TestSupport.h"

namespace {

class DesktopEntryIndexTest : public ::testing::Test {
protected:
    // Creates the folder below the root first, so a nested folder such as user/wine/Programs needs
    // no separate step.
    void write(const std::string& folder, const std::string& name, const std::string& text) {
        QDir().mkpath(root.filePath(QString::fromStdString(folder)));
        std::ofstream(root.filePath(QString::fromStdString(folder + "/" + name)).toStdString()) << text;
    }
    std::string folder(const std::string& name) { return root.filePath(QString::fromStdString(name)).toStdString(); }
    // Asks the index with the window's instance, class and executable path; the root-relative
    // result keeps the expected texts short and the same on every run.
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
    // The user folder comes first, so its editor.desktop hides the system's entry of the same
    // name.
    DesktopEntryIndex index({folder("user"), folder("system")});

    struct Case {
        const char* instance;
        const char* klass;
        const char* exe;
        const char* entry;
    };
    // The first entry is found by StartupWMClass, term.desktop answers though its Exec starts with
    // env, and Calc.desktop is found though its Exec names another program. The Hidden entry, the
    // Link entry and the Exec of a Desktop Action are never matched.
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

// Entries in subfolders by their desktop-file ids, the first of equal ids by folder order,
// and what hides an entry or keeps it.
TEST_F(DesktopEntryIndexTest, EntriesAreKnownByTheirDesktopFileIds) {
    const std::string app = "[Desktop Entry]\nType=Application\n";
    // Below user/wine/Programs this entry's id is wine-Programs-Notepad++.desktop, with the
    // subfolder names joined by dashes; its program is the word after env and WINEPREFIX.
    write("user/wine/Programs", "Notepad++.desktop", app + "Exec=env WINEPREFIX=/w wine notepad++.exe\nStartupWMClass=notepad++.exe\n");
    write("user", "vendor-tool.desktop", app + "Exec=/opt/vendor/tool-user\n");
    // It has the same id as user/vendor-tool.desktop, so the earlier user folder's entry wins and
    // this one is never found.
    write("system/vendor", "tool.desktop", app + "Exec=/opt/vendor/tool-system\n");  // id vendor-tool.desktop
    write("system/vendor", "other.desktop", app + "Exec=/opt/vendor/other\n");
    write("system", "myapp.desktop", app + "Exec=\"/opt/My App/bin/myapp\" %U\nIcon=myapp\n");
    // NoDisplay keeps an entry out of menus but not out of the index.
    write("system", "helper.desktop", app + "Exec=helper-daemon\nNoDisplay=true\n");
    // A Hidden entry removes its id from the later folders as well.
    write("user", "removed.desktop", app + "Exec=removed\nHidden=true\n");
    write("system", "removed.desktop", app + "Exec=removed\n");
    write("system", "uninstalled.desktop", app + "Exec=ghost-tool\nTryExec=/nonexistent/ghost-tool\n");
    // A [Desktop Entry] group that is not the file's first group does not count.
    write("system", "grouped.desktop", "[Other Group]\nType=Application\nExec=grouped\n[Desktop Entry]\nType=Application\n");
    DesktopEntryIndex index({folder("user"), folder("system")});
    struct Case {
        const char* name;
        const char* klass;
        const char* exe;
        const char* entry;
    };
    const std::vector<Case> cases = {
        {"in a subfolder, by its program", "", "/usr/bin/wine", "user/wine/Programs/Notepad++.desktop"},
        {"in a subfolder, by its window class", "notepad++.exe", "", "user/wine/Programs/Notepad++.desktop"},
        {"in a subfolder, by its id", "wine-Programs-Notepad++", "", "user/wine/Programs/Notepad++.desktop"},
        {"an id the earlier folder has too", "", "/opt/vendor/tool-system", ""},
        {"the earlier folder's entry of that id", "", "/opt/vendor/tool-user", "user/vendor-tool.desktop"},
        {"another entry of that subfolder", "", "/opt/vendor/other", "system/vendor/other.desktop"},
        {"a quoted program with a space", "", "/opt/My App/bin/myapp", "system/myapp.desktop"},
        {"an entry not shown in menus", "", "/usr/bin/helper-daemon", "system/helper.desktop"},
        {"an id deleted by an earlier Hidden entry", "", "/usr/bin/removed", ""},
        {"an entry whose TryExec is missing", "", "/usr/bin/ghost-tool", ""},
        {"an entry whose first group is another", "", "/usr/bin/grouped", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(index, "", c.klass, c.exe), c.entry);
    }
    // findByAppId matches the id without its .desktop ending and returns the full id.
    auto byId = index.findByAppId("wine-Programs-Notepad++", {});
    ASSERT_TRUE(byId.has_value());
    EXPECT_EQ(byId->id, "wine-Programs-Notepad++.desktop");

    // A change in a subfolder is seen by a kept index.
    write("user/wine/Programs", "Paint.desktop", app + "Exec=wine mspaint.exe\nStartupWMClass=mspaint.exe\n");
    // refresh without arguments reads the same folders again, subfolders included.
    index.refresh();
    EXPECT_EQ(found(index, "", "mspaint.exe", ""), "user/wine/Programs/Paint.desktop");
}

// A path to an image file gives the image at its stored size; an unknown name, a missing file and
// an empty value give nothing.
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

// Debian 13 ships Qt's SVG image and icon plugins apart, and a minimal install lacks them:
// an application whose only icon is scalable (xterm there and on Debian 12) must still
// have one, from its theme's scalable folder or from a path. Run in a process of its own,
// so no plugin is loaded before the library paths are emptied. The child's work is a
// function of its own: std::exit skips the destructors of the scope it is called from, and
// the scratch folder must go before it.
TEST(ApplicationIcon, ScalableIconsWithoutQtsSvgPlugins) {
    // Runs in the child process only, so the plugin paths and the variables set here change
    // nothing in the other tests.
    auto drawnWithoutPlugins = [] {
        QTemporaryDir dir;
        // A library path that does not exist leaves Qt with no plugins to load.
        QCoreApplication::setLibraryPaths({dir.filePath("no-plugins")});
        const QString icons = dir.filePath("share/icons");
        QDir().mkpath(icons + "/hicolor/scalable/apps");
        QDir().mkpath(icons + "/hicolor/48x48/apps");
        // One theme, with a fixed 48x48 folder left empty and a scalable folder that holds the
        // icon.
        std::ofstream(QString(icons + "/hicolor/index.theme").toStdString())
            << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n"
               "[48x48/apps]\nSize=48\nType=Fixed\n\n[scalable/apps]\nSize=48\nType=Scalable\n";
        const QString svgPath = icons + "/hicolor/scalable/apps/mini.term.svg";
        std::ofstream(svgPath.toStdString())
            << "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='24'>"
               "<rect width='48' height='24' fill='#ff0000'/></svg>";
        // The XDG data folders point at the scratch share folder, and the data home at a folder
        // that does not exist.
        setenv("XDG_DATA_DIRS", dir.filePath("share").toUtf8().constData(), 1);
        setenv("XDG_DATA_HOME", dir.filePath("none").toUtf8().constData(), 1);
        QIcon::setThemeName("hicolor");
        int failures = 0;
        // Both the theme name and the direct path to the file must give the drawn icon.
        for (const QString& value : {QString("mini.term"), svgPath}) {
            auto icon = applicationIcon(value.toStdString());
            // Drawn at the scalable size with its aspect kept.
            bool drawn = icon && icon->size() == QSize(256, 128) && icon->pixelColor(128, 64) == QColor(255, 0, 0);
            // The 48 by 24 image drawn 256 wide keeps its 2:1 aspect as 256 by 128, and its centre
            // pixel at (128, 64) must be the fill's red; each value that misses adds a failure.
            if (!drawn) ++failures;
        }
        return failures;
    };
    // The failure count becomes the child's exit status, so any failure fails the test.
    EXPECT_EXIT(std::exit(drawnWithoutPlugins()), ::testing::ExitedWithCode(0), "");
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
    // An id names the entry whose file name or StartupWMClass equals it. An id that matches
    // nothing falls back to the executable, and with no executable given there is no entry.
    EXPECT_EQ(relative(index.findByAppId("foot", "/usr/bin/foot")), "system/foot.desktop");
    EXPECT_EQ(relative(index.findByAppId("org.example.Viewer", "")), "system/org.example.Viewer.desktop");
    EXPECT_EQ(relative(index.findByAppId("ToolWindow", "")), "system/tool.desktop");
    EXPECT_EQ(relative(index.findByAppId("unknown", "/usr/bin/tool-bin")), "system/tool.desktop");
    EXPECT_EQ(relative(index.findByAppId("unknown", "")), "");
}

namespace {

using outsidedata::Planted;

using outsidedata::kOutsideFiles;

// Sets a variable for the scope of a test.
class ScopedVariable {
public:
    // Keeps any earlier value; an empty optional means the variable was unset.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores the saved value or removes the variable, so an unset variable is not left set to an
    // empty string.
    ~ScopedVariable() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // The pointer is kept, not copied, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> saved_;
};

// The home folder of the real user from the password database, independent of HOME; empty when the
// database has no entry.
std::string passwordHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Creates the parent folders first; binary mode writes the bytes unchanged.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST_F(DesktopEntryIndexTest, EntriesPlantedAsFifosDevicesOrHugeFilesAreSkippedWithoutWaiting) {
    const std::string user = folder("user");
    // The planted-program entry is written outside the user folder, at root/valid, and a FIFO is
    // made at root/fifo; each case's linkTarget is taken below this root.
    const std::string entry = "[Desktop Entry]\nType=Application\nExec=planted-program\n";
    write("user", "good.desktop", "[Desktop Entry]\nType=Application\nExec=good-program\n");
    writeFile(folder("valid"), entry);
    ASSERT_EQ(::mkfifo(folder("fifo").c_str(), 0600), 0);
    // Each case plants at the same name, user/planted.desktop, and builds a fresh index that must
    // still find good.desktop within returnsWithin's five-second limit.
    for (const auto& c : kOutsideFiles) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(outsidedata::plant(c.planted, user + "/planted.desktop", folder(c.linkTarget)));
        std::optional<std::string> found;
        ASSERT_TRUE(outsidedata::returnsWithin<std::optional<std::string>>(
            std::chrono::seconds(5),
            [&]() -> std::optional<std::string> {
                DesktopEntryIndex index({user});
                if (!index.find("", "", "/usr/bin/good-program")) return std::nullopt;
                auto planted = index.find("", "", "/usr/bin/planted-program");
                // The planted entry's program, or an empty string when it is not found; nullopt is
                // kept for a lost good entry.
                return planted ? planted->program : "";
            },
            found, c.planted == Planted::fifo ? user + "/planted.desktop" : folder("fifo")));
        ASSERT_TRUE(found.has_value()) << "the good entry was lost";
        // c.read says whether the case's planted file must be read as an entry.
        EXPECT_EQ(*found, c.read ? "planted-program" : "");
    }
}

TEST(ApplicationIcon, IconFilesPlantedAsFifosDevicesOrHugeFilesGiveNoImageWithoutWaiting) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // A 40 by 40 PNG at root/valid: the size a readable case must report.
    QImage(40, 40, QImage::Format_ARGB32).save(QString::fromStdString(root + "/valid"), "PNG");
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    for (const auto& c : kOutsideFiles) {
        SCOPED_TRACE(c.what);
        const std::string path = root + "/icon.png";
        // Every case plants at the same path, root/icon.png.
        ASSERT_TRUE(outsidedata::plant(c.planted, path, root + "/" + c.linkTarget));
        std::optional<QSize> size;
        ASSERT_TRUE(outsidedata::returnsWithin<std::optional<QSize>>(
            std::chrono::seconds(5),
            [&]() -> std::optional<QSize> {
                auto image = applicationIcon(path);
                return image ? std::optional<QSize>(image->size()) : std::nullopt;
            },
            size, c.planted == Planted::fifo ? path : root + "/fifo"));
        // A readable case gives the 40 by 40 image; any other case gives no image.
        if (c.read) EXPECT_EQ(size, QSize(40, 40));
        else EXPECT_FALSE(size.has_value());
    }
}

TEST(ApplicationIcon, TheIconThemeGivesItsLargestRegularFilePassingOverWhatIsPlanted) {
    testsupport::ScopedHome home;
    const std::string data = home.path("home/.local/share");
    const std::string system = home.path("system");
    ScopedVariable dataDirs("XDG_DATA_DIRS", system);
    // The index in the system's theme, a user's icons below the data home.
    writeFile(system + "/icons/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,32x32/apps,64x64/apps,128x128/apps\n\n"
              "[16x16/apps]\nSize=16\nType=Fixed\n[32x32/apps]\nSize=32\nType=Fixed\n"
              "[64x64/apps]\nSize=64\nType=Fixed\n[128x128/apps]\nSize=128\nType=Fixed\n");
    // Writes a PNG of the given square size, creating its folders first.
    auto icon = [](const std::string& path, int size) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QImage(size, size, QImage::Format_ARGB32).save(QString::fromStdString(path), "PNG");
    };
    // There are four candidates in the hicolor theme: 16 pixels in the system folders, 32 in the
    // user's, a FIFO at 128 in the user's and a huge file at 64 in the system's. Both larger ones
    // must be passed over, so the 32 is the largest regular file.
    icon(system + "/icons/hicolor/16x16/apps/editor.png", 16);
    icon(data + "/icons/hicolor/32x32/apps/editor.png", 32);
    std::filesystem::create_directories(data + "/icons/hicolor/128x128/apps");
    ASSERT_EQ(::mkfifo((data + "/icons/hicolor/128x128/apps/editor.png").c_str(), 0600), 0);
    std::filesystem::create_directories(system + "/icons/hicolor/64x64/apps");
    ASSERT_TRUE(outsidedata::plant(Planted::huge, system + "/icons/hicolor/64x64/apps/editor.png", ""));

    std::optional<QSize> size;
    ASSERT_TRUE(outsidedata::returnsWithin<std::optional<QSize>>(
        std::chrono::seconds(5),
        [&]() -> std::optional<QSize> {
            auto image = applicationIcon("editor");
            return image ? std::optional<QSize>(image->size()) : std::nullopt;
        },
        size, data + "/icons/hicolor/128x128/apps/editor.png"));
    EXPECT_EQ(size, QSize(32, 32));
}

// A theme's folders and the themes it inherits are names below the icon folders: one that
// leads up and out of them is passed over, and the theme's other folders still count.
TEST(ApplicationIcon, ThemeFoldersAndInheritedThemesNeverLeadOutOfTheIconFolders) {
    testsupport::ScopedHome home;
    const std::string system = home.path("system");
    ScopedVariable dataDirs("XDG_DATA_DIRS", system);
    auto icon = [](const std::string& path, int size) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QImage(size, size, QImage::Format_ARGB32).save(QString::fromStdString(path), "PNG");
    };
    // Outside every icon folder: an icon, and an index that a theme named ".." would be.
    icon(system + "/elsewhere/apps/secret.png", 64);
    writeFile(system + "/index.theme", "[Icon Theme]\nName=Up\nDirectories=elsewhere/apps\n[elsewhere/apps]\nSize=64\n");
    // Two 16-pixel icons inside the icon folders: one in the plain theme, one in the evil theme's
    // own 16x16/apps.
    icon(system + "/icons/plain/16x16/apps/secret.png", 16);
    icon(system + "/icons/evil/16x16/apps/secret.png", 16);
    struct Case {
        const char* name;
        const char* directories;
        const char* inherits;
        std::optional<QSize> size;
    };
    // Only the last two cases list something allowed that holds an icon, the evil theme's own
    // 16x16/apps or the plain theme, so only they find 16 pixels. ../icons/plain is refused even
    // though it leads to the real plain theme.
    const std::vector<Case> cases = {
        {"a folder up out of the theme", "../../elsewhere/apps", "", std::nullopt},
        {"a folder that goes up inside its name", "16x16/../../../elsewhere/apps", "", std::nullopt},
        {"an absolute folder", "/elsewhere/apps", "", std::nullopt},
        {"an inherited theme up out of the icon folders", "none/apps", "..", std::nullopt},
        {"an inherited theme given as a path", "none/apps", "../icons/plain", std::nullopt},
        {"a refused folder beside a good one", "../../elsewhere/apps,16x16/apps", "", QSize(16, 16)},
        {"a refused theme beside a good one", "none/apps", "..,plain", QSize(16, 16)},
    };
    writeFile(system + "/icons/plain/index.theme", "[Icon Theme]\nName=Plain\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The evil theme's index is rewritten for each case with that case's folders and inherited
        // themes.
        writeFile(system + "/icons/evil/index.theme", std::string("[Icon Theme]\nName=Evil\nDirectories=") +
                                                           c.directories + "\nInherits=" + c.inherits + "\n");
        // The second argument names the theme to search.
        auto image = applicationIcon("secret", "evil");
        EXPECT_EQ(image ? std::optional<QSize>(image->size()) : std::nullopt, c.size);
    }
}

TEST(DesktopEntryIndexPaths, ADataHomeAndIconPathsWithNonUtf8BytesAreRead) {
    testsupport::ScopedHome home;
    // A data home whose name holds bytes that are not valid UTF-8.
    const std::string data = home.path() + "/data-\xff\xfe-caf\xe9";
    // Qt cannot remove what its names cannot spell.
    struct Removed {
        std::string path;
        ~Removed() { std::filesystem::remove_all(path); }
    } removed{data};
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // XDG_DATA_DIRS points at a folder holding nothing, so only the data home's entry can be
    // found.
    ScopedVariable dataDirs("XDG_DATA_DIRS", home.path("none"));
    const std::string iconPath = data + "/icons/\xe9t\xe9.png";
    std::filesystem::create_directories(data + "/icons");
    {
        // The PNG is encoded in memory and written with std::ofstream, so the file's path stays
        // the raw bytes and never passes through a QString.
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        std::ofstream(iconPath, std::ios::binary) << png.toStdString();
    }
    writeFile(data + "/applications/chat.desktop",
              "[Desktop Entry]\nType=Application\nExec=/opt/caf\xe9/chat\nIcon=" + iconPath + "\n");

    // Built with no folder list, the index reads the default folders, with the data home first.
    DesktopEntryIndex index;
    auto entry = index.find("", "", "/opt/caf\xe9/chat");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->path, data + "/applications/chat.desktop");
    // The Icon value is the raw byte path, and the loader must open it as such.
    auto image = applicationIcon(entry->icon);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(24, 24));
}

TEST(DesktopEntryIndexPaths, WithoutHomeTheDataHomeIsThePasswordDatabasesNeverASharedFolder) {
    testsupport::ScopedHome home;
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    // Without a home from the password database, the check below would prove nothing.
    ASSERT_FALSE(passwordHome().empty());
    auto folders = DesktopEntryIndex::defaultFolders();
    ASSERT_FALSE(folders.empty());
    // With HOME and XDG_DATA_HOME both unset, the first folder is built from the password
    // database's home.
    EXPECT_EQ(folders.front(), passwordHome() + "/.local/share/applications");
}

TEST_F(DesktopEntryIndexTest, AKeptIndexFollowsEntriesAddedRemovedAndFoldersThatAppear) {
    const std::string user = folder("user"), system = folder("system");
    write("system", "editor.desktop", "[Desktop Entry]\nType=Application\nExec=editor\n");
    // The user folder does not exist yet when the index is built.
    DesktopEntryIndex index({user, system});
    auto program = [&](const std::string& exe) {
        auto entry = index.find("", "", exe);
        return entry ? QDir(root.path()).relativeFilePath(QString::fromStdString(entry->path)).toStdString() : "";
    };
    EXPECT_EQ(program("/usr/bin/editor"), "system/editor.desktop");

    // The user folder appears, with an entry hiding the system's: at once after the read,
    // within the same tick of a coarse file-system clock.
    write("user", "editor.desktop", "[Desktop Entry]\nType=Application\nExec=editor --user\n");
    write("user", "viewer.desktop", "[Desktop Entry]\nType=Application\nExec=viewer\n");
    // refresh must notice the user folder that appeared, and its editor.desktop then hides the
    // system's.
    index.refresh();
    EXPECT_EQ(program("/usr/bin/editor"), "user/editor.desktop");
    EXPECT_EQ(program("/usr/bin/viewer"), "user/viewer.desktop");

    std::filesystem::remove(user + "/editor.desktop");
    write("system", "player.desktop", "[Desktop Entry]\nType=Application\nExec=player\n");
    // With the user's editor.desktop removed, the system's entry of that id answers again, and the
    // new system entry is read.
    index.refresh();
    EXPECT_EQ(program("/usr/bin/editor"), "system/editor.desktop");
    EXPECT_EQ(program("/usr/bin/player"), "system/player.desktop");

    // A new list of folders (the environment changed): the dropped folder's entries go.
    index.refresh({system});
    EXPECT_EQ(program("/usr/bin/viewer"), "");
    EXPECT_EQ(program("/usr/bin/player"), "system/player.desktop");
}

// Flatpak's and Snap's exported entries are found also where the session's XDG_DATA_DIRS
// leaves them out, after the folders it names; a folder it names keeps its place.
TEST(DesktopEntryIndexFolders, SandboxExportsAreSearchedLikeTheOthers) {
    testsupport::ScopedHome home;
    // With FLATPAK_USER_DIR unset, the user's exports are expected below the data home, in
    // flatpak/exports.
    unsetenv("FLATPAK_USER_DIR");
    const char* oldDirs = std::getenv("XDG_DATA_DIRS");
    const char* oldSystem = std::getenv("FLATPAK_SYSTEM_DIR");
    std::optional<std::string> savedDirs = oldDirs ? std::optional<std::string>(oldDirs) : std::nullopt;
    std::optional<std::string> savedSystem = oldSystem ? std::optional<std::string>(oldSystem) : std::nullopt;
    const std::string user = home.path("home/.local/share");
    const std::string system = home.path("system-flatpak");
    // FLATPAK_SYSTEM_DIR sets where the system's exports are expected.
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
    // The data home's folder comes first, then each XDG_DATA_DIRS folder in order, then the user's
    // exports, the system's exports and the Snap folder wherever the variable did not name them. A
    // named export keeps its place and is not listed again.
    for (const auto& c : cases) {
        setenv("XDG_DATA_DIRS", c.dataDirs.c_str(), 1);
        EXPECT_EQ(DesktopEntryIndex::defaultFolders(), c.folders) << c.name;
    }
    // An exported entry is found by its application id.
    QDir().mkpath(QString::fromStdString(user + "/flatpak/exports/share/applications"));
    std::ofstream(user + "/flatpak/exports/share/applications/org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nExec=/usr/bin/flatpak run org.example.Notes\n";
    // The only data folder named does not exist, so the entry can only be found through the
    // exports folder below the data home.
    setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    // The entry is found by its file name org.example.Notes, not by its Exec value.
    auto entry = DesktopEntryIndex().findByAppId("org.example.Notes", {});
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->path, user + "/flatpak/exports/share/applications/org.example.Notes.desktop");

    // The saved values are set back, and a variable that was unset is removed again.
    if (savedDirs) setenv("XDG_DATA_DIRS", savedDirs->c_str(), 1);
    else unsetenv("XDG_DATA_DIRS");
    if (savedSystem) setenv("FLATPAK_SYSTEM_DIR", savedSystem->c_str(), 1);
    else unsetenv("FLATPAK_SYSTEM_DIR");
}
