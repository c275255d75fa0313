/*
 * Tests KWinWorkArea, both its parser and its KWin script. A report has one line per screen of
 * eight numbers, the screen rectangle then its work area, each as x, y, width and height, plus
 * optional dock lines. In the parse table any malformed line, out-of-screen area, empty screen,
 * huge coordinate, oversized or empty report yields no screens and no docks. The fixture test
 * checks that a script of the same name is unloaded before loading and that only KWin's reports
 * are taken. It also checks that repeated or bad reports emit no change, and that the file and the
 * script go with the object.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>

#include "platform/dbus/PrivateBus.h"
#include "platform/kwin/KWinWorkArea.h"
#include "support/TestSupport.h"

using testsupport::PrivateBus;
using testsupport::waitUntil;
using Screen = KWinWorkArea::Screen;

namespace {

class FakeKWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public slots:
    // Accepts every load and remembers the script name, so the test can check that the same name
    // was unloaded.
    int loadScript(const QString& path, const QString& name) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        script = QString::fromUtf8(file.readAll());
        scriptPath = path;
        plugin = name;
        return 0;
    }
    void start() { started = true; }
    bool unloadScript(const QString& name) {
        unloaded << name;
        return true;
    }

public:
    QString script, scriptPath, plugin;
    QStringList unloaded;
    bool started = false;
};

// Sends a report to the program's /KWinWorkArea object as the script would, waiting up to 2000 ms
// for the reply.
void report(QDBusConnection& from, const QString& service, const QString& text) {
    auto message = QDBusMessage::createMethodCall(service, "/KWinWorkArea", "com.orvelin.RurovodMenu.KWinWorkArea",
                                                  "workAreasChanged");
    message << text;
    from.call(message, QDBus::BlockWithGui, 2000);
}

}  // namespace

TEST(KWinWorkAreaParse, ReportsOfOneOrMoreScreensAndMalformedOnes) {
    // For "0 0 1280 800 0 44.0 1280 756", the screen is 1280 by 800 at 0,0 and the work area
    // starts at y 44. The real 44.0 is accepted and taken as 44.
    struct Case {
        const char* name;
        QString report;
        std::vector<Screen> expected;
        // Defaults to no docks, so most rows give only screens.
        std::vector<QRect> docks = {};
    } cases[] = {
        {"panel at the bottom", "0 0 1280 800 0 0 1280 756\n",
         {{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 756)}}},
        {"panel at the top, reals from KWin 6", "0 0 1280 800 0 44.0 1280 756",
         {{QRect(0, 0, 1280, 800), QRect(0, 44, 1280, 756)}}},
        {"two screens, a side panel on the second", "0 0 1280 800 0 0 1280 800\n1280 0 1366 768 1328 0 1318 768",
         {{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)}, {QRect(1280, 0, 1366, 768), QRect(1328, 0, 1318, 768)}}},
        {"a floating panel at the bottom", "0 0 1280 800 0 0 1280 766\ndock 8 750 1264 50",
         {{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 766)}}, {QRect(8, 750, 1264, 50)}},
        {"a dock line without its height", "0 0 1280 800 0 0 1280 766\ndock 8 750 1264", {}},
        {"docks without a screen", "dock 8 750 1264 50", {}},
        {"a field missing", "0 0 1280 800 0 0 1280", {}},
        {"not a number", "0 0 1280 800 0 0 wide 756", {}},
        {"a work area outside its screen", "0 0 1280 800 0 0 1280 900", {}},
        {"an empty screen", "0 0 0 0 0 0 0 0", {}},
        {"a coordinate beyond any screen", "0 0 1280 800 0 0 1280 1e12", {}},
        {"oversized", QString("0 0 1280 800 0 0 1280 756\n").repeated(400), {}},
        {"nothing", "", {}},
    };
    // Both screens and docks are compared, so a rejected report must leave docks empty as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = KWinWorkArea::parse(c.report);
        EXPECT_EQ(parsed.screens, c.expected);
        EXPECT_EQ(parsed.docks, c.docks);
    }
}

class KWinWorkAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set directly; TearDown unsets it rather than restoring any earlier value.
        setenv("WAYLAND_DISPLAY", "wayland-test", 1);
        ASSERT_TRUE(kwin.registerService("org.kde.KWin"));
        kwin.registerObject("/Scripting", &scripting, QDBusConnection::ExportAllSlots);
    }
    void TearDown() override { unsetenv("WAYLAND_DISPLAY"); }
    PrivateBus bus;
    QDBusConnection kwin = bus.connect("kwin");
    QDBusConnection other = bus.connect("other");
    FakeKWinScripting scripting;
};

TEST_F(KWinWorkAreaTest, TheScriptIsLoadedAndOnlyKWinsReportsAreTaken) {
    auto program = bus.connect("program");
    auto area = std::make_unique<KWinWorkArea>(program);
    ASSERT_TRUE(waitUntil([&] { return scripting.started; }));
    // The script must carry the program's unique bus name, the address its reports go to.
    EXPECT_TRUE(scripting.script.contains(program.baseService()));
    EXPECT_TRUE(scripting.script.contains("MaximizeArea"));
    // A script of a crashed run under the same name went first.
    EXPECT_TRUE(scripting.unloaded.contains(scripting.plugin));

    int changes = 0;
    QObject::connect(area.get(), &KWinWorkArea::changed, [&] { ++changes; });
    // A report from other with a smaller work area must leave the screens empty.
    report(other, program.baseService(), "0 0 1280 800 0 0 1280 700");
    testsupport::spinEventLoop(100);
    EXPECT_TRUE(area->screens().empty());

    report(kwin, program.baseService(), "0 0 1280 800 0 0 1280 756");
    ASSERT_TRUE(waitUntil([&] { return !area->screens().empty(); }));
    EXPECT_EQ(area->screens(), (std::vector<Screen>{{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 756)}}));
    // The same area again is no change; a malformed report keeps the last good one.
    report(kwin, program.baseService(), "0 0 1280 800 0 0 1280 756");
    report(kwin, program.baseService(), "garbage");
    testsupport::spinEventLoop(100);
    // Only the first good report emitted changed; the identical report and the garbage emitted
    // nothing, and the garbage kept the last good area.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(area->screens().front().workArea, QRect(0, 0, 1280, 756));

    const QString path = scripting.scriptPath;
    EXPECT_TRUE(QFile::exists(path));
    // Cleared so that the later wait sees the unload caused by destroying the area, not the one
    // made before loading.
    scripting.unloaded.clear();
    area.reset();
    EXPECT_FALSE(QFile::exists(path));
    // The file is gone as soon as the area is destroyed, but the unload reaches the fake over the
    // bus, so it is awaited.
    ASSERT_TRUE(waitUntil([&] { return scripting.unloaded.contains(scripting.plugin); }));
}

TEST_F(KWinWorkAreaTest, NothingIsLoadedOutsideWayland) {
    // Undoes the fixture's WAYLAND_DISPLAY and sets an x11 session type. The 200 ms spin gives any
    // load time to show before started is checked.
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_SESSION_TYPE", "x11", 1);
    KWinWorkArea area(bus.connect("program"));
    testsupport::spinEventLoop(200);
    unsetenv("XDG_SESSION_TYPE");
    EXPECT_FALSE(scripting.started);
    EXPECT_TRUE(area.screens().empty());
}

#include "KWinWorkArea_test.moc"
