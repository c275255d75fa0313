/*
 * Tests KWinScriptWorkspace against a fake KWin scripting service on a private bus. The workspace
 * is expected to write a script naming the program's bus name, load it and start it. The script
 * then calls windowActivated and windowsChanged on the program's /KWinWorkspace object, and the
 * tests make those calls directly. Activations and shown windows are taken only from KWin's
 * connection. The script file disappears once the workspace and the window list holding it are
 * gone.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "platform/dbus/PrivateBus.h"
#include "platform/kwin/KWinScriptWorkspace.h"
#include "platform/kwin/KWinWindowList.h"
#include "support/TestSupport.h"

using testsupport::PrivateBus;
using testsupport::ScopedEnvironment;
using testsupport::waitUntil;

namespace {

// KWin's scripting service as far as the workspace uses it.
class FakeKWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public slots:
    // Returns -1 unless the names unloaded so far are exactly the one being loaded. The test
    // therefore passes only if the workspace unloads a script of that name before loading it.
    int loadScript(const QString& path, const QString& name) {
        if (unloaded != QStringList{name}) return -1;  // a script of that name is still loaded
        scriptPath = path;
        // The file is read at load time, as KWin reads it when it runs the script; the test later
        // searches the text for the program's bus name.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        script = QString::fromUtf8(file.readAll());
        return 0;
    }
    void start() { started = true; }
    bool unloadScript(const QString& name) {
        unloaded << name;
        return true;
    }

public:
    QStringList unloaded;
    QString scriptPath;
    QString script;
    bool started = false;
};

// Calls the program's /KWinWorkspace object as the script would, waiting up to 2000 ms for the
// reply so the call is handled before the next step.
void call(QDBusConnection& from, const QString& service, const QString& method, const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall(service, "/KWinWorkspace", "com.orvelin.RurovodMenu.KWinWorkspace", method);
    message.setArguments(arguments);
    from.call(message, QDBus::BlockWithGui, 2000);
}

class KWinScriptWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kwin.registerService("org.kde.KWin"));
        kwin.registerObject("/Scripting", &scripting, QDBusConnection::ExportAllSlots);
    }
    ScopedEnvironment wayland{"WAYLAND_DISPLAY", "wayland-test"};
    PrivateBus bus;
    QDBusConnection kwin = bus.connect("kwin");
    QDBusConnection other = bus.connect("other");
    FakeKWinScripting scripting;
};

}  // namespace

TEST_F(KWinScriptWorkspaceTest, TheScriptIsLoadedAndItsReportsBecomeActivationsAndWindows) {
    auto program = bus.connect("program");
    auto workspace = std::make_shared<KWinScriptWorkspace>(program);
    ASSERT_TRUE(workspace->isSupported());
    ASSERT_TRUE(waitUntil([&] { return scripting.started; }));
    // The script must carry the program's unique bus name, the address its reports go to.
    EXPECT_TRUE(scripting.script.contains(program.baseService()));

    std::vector<std::optional<RunningApplication>> activations;
    auto subscription = workspace->didActivateApplication().sink([&](const ActivatedApplication& a) { activations.push_back(a ? a->wait() : std::nullopt); });
    const int self = static_cast<int>(getpid());
    call(kwin, program.baseService(), "windowActivated", {self, QString("tests"), QString("")});
    // A second report for the same pid adds no activation, so exactly one is awaited.
    call(kwin, program.baseService(), "windowActivated", {self, QString("tests"), QString("")});  // same process
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 1; }));
    ASSERT_TRUE(activations[0]);
    std::string executable = QFileInfo("/proc/self/exe").symLinkTarget().toStdString();
    EXPECT_EQ(activations[0]->executableURL, executable);
    EXPECT_EQ(activations[0]->name, QFileInfo(QString::fromStdString(executable)).fileName().toStdString());

    // Shown windows only; lines that are no window are passed over.
    call(kwin, program.baseService(), "windowsChanged",
         {QString("%1\t0\n%1\t1\nnot a line\n-4\t0\n").arg(self)});
    auto list = std::make_unique<KWinWindowList>(workspace);
    // Of the four lines only one yields a window. The other line for self is not a shown window by
    // its second field, and the text line and the negative pid are passed over.
    ASSERT_TRUE(waitUntil([&] { return list->onScreenWindows() && list->onScreenWindows()->size() == 1; }));
    EXPECT_EQ(list->onScreenWindows()->front().ownerName, activations[0]->name);
    EXPECT_EQ(list->onScreenWindows()->front().storeType, 1);

    // KWin reads the file when it runs the script; it goes with the script.
    EXPECT_TRUE(QFile::exists(scripting.scriptPath));
    // The list holds the workspace shared, so it is released first; the file must outlive both
    // owners and vanish after the last one.
    list.reset();
    workspace.reset();
    EXPECT_FALSE(QFile::exists(scripting.scriptPath));
}

TEST_F(KWinScriptWorkspaceTest, CallsFromOtherProgramsOnTheBusAreIgnored) {
    auto program = bus.connect("program");
    KWinScriptWorkspace workspace(program);
    ASSERT_TRUE(workspace.isSupported());
    int activations = 0;
    auto subscription = workspace.didActivateApplication().sink([&](auto) { ++activations; });
    // These calls from other carry a real pid and a well-formed line, yet must change nothing.
    call(other, program.baseService(), "windowActivated", {static_cast<int>(getpid()), QString("x"), QString("")});
    call(other, program.baseService(), "windowsChanged", {QString("%1\t0").arg(getpid())});
    testsupport::spinEventLoop(200);
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(workspace.windows().empty());
    // An oversized list from KWin itself is dropped whole.
    call(kwin, program.baseService(), "windowsChanged", {QString("%1\t0\n").arg(getpid()).repeated(20000)});
    testsupport::spinEventLoop(200);
    EXPECT_TRUE(workspace.windows().empty());
}

TEST_F(KWinScriptWorkspaceTest, UnsupportedOutsideWaylandOrWithoutKWin) {
    {
        // Neither a Wayland display nor a Wayland session type, so the workspace can't be
        // supported even with KWin present.
        ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnvironment noType("XDG_SESSION_TYPE", "x11");
        KWinScriptWorkspace workspace(bus.connect("program"));
        EXPECT_FALSE(workspace.isSupported());
    }
    // With KWin's name gone the workspace is unsupported, and a window list over it returns no
    // list at all.
    kwin.unregisterService("org.kde.KWin");
    KWinScriptWorkspace workspace(bus.connect("program"));
    EXPECT_FALSE(workspace.isSupported());
    EXPECT_FALSE(KWinWindowList(std::make_shared<KWinScriptWorkspace>(bus.connect("program"))).onScreenWindows());
}

#include "KWinScriptWorkspace_test.moc"
