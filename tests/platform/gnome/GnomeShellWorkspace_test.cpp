/*
 * Tests GnomeShellWorkspace, which reports the application in front as activations, against a fake
 * shell extension on a private bus. The fixture owns org.gnome.Shell on a "shell" connection,
 * starts a sleeping child, and resolves each activation with wait() into a RunningApplication. The
 * tests check that the window in front at start-up is the first activation, and that focus changes
 * count only from the name's current owner and only when the process changes. They check that a
 * missing or disabled extension raises extensionMissing, and that shown windows can be asked for
 * from another thread. A last test checks isSupported against the session variables.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <thread>
#include <unistd.h>

#include "platform/dbus/PrivateBus.h"
#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/GnomeWindowList.h"
#include "support/TestSupport.h"

using testsupport::PrivateBus;
using testsupport::ScopedEnvironment;
using testsupport::waitUntil;

namespace {

const char* const kPath = "/com/orvelin/RurovodMenu/FrontApplication";
const char* const kInterface = "com.orvelin.RurovodMenu.FrontApplication";

// The shell extension's object as the program uses it.
class FakeExtension : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvelin.RurovodMenu.FrontApplication")
public slots:
    // Returns the pid in front and fills the app id through the out parameter; asked counts calls
    // so a test can see that the extension was never consulted.
    uint Current(QString& appId) {
        ++asked;
        appId = focusedId;
        return focusedPid;
    }
    QList<uint> Windows() { return shown; }

public:
    uint focusedPid = 0;
    QString focusedId;
    QList<uint> shown;
    int asked = 0;
};

// Sends FocusChanged with a pid and an app id from any connection, so reports from non-owners can
// be tried.
void focusChanged(QDBusConnection& from, uint pid, const QString& appId) {
    auto signal = QDBusMessage::createSignal(kPath, kInterface, "FocusChanged");
    signal << pid << appId;
    from.send(signal);
}

// The uuid goes both as the argument and inside the map. In the tests below, state 1 leads to an
// activation and state 2 to extensionMissing.
void extensionState(QDBusConnection& from, const QString& uuid, double state) {
    auto signal = QDBusMessage::createSignal("/org/gnome/Shell", "org.gnome.Shell.Extensions", "ExtensionStateChanged");
    signal << uuid << QVariantMap{{"state", state}, {"uuid", uuid}};
    from.send(signal);
}

// Resolves a pid to its executable path through /proc/<pid>/exe, which is the value activations
// are compared with.
std::string executableOf(qint64 pid) {
    return QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget().toStdString();
}

// A GNOME Wayland session on a bus of the test's own, a shell connection that owns
// org.gnome.Shell with the extension in it, another program's connection, and two
// processes to put in front: the test itself and a sleeping child.
class GnomeShellWorkspaceTest : public ::testing::Test {
protected:
    // Starting "sleep 60" gives each test a second live pid with an executable other than the
    // test's own; TearDown kills and reaps it.
    void SetUp() override {
        ASSERT_TRUE(shell.registerService("org.gnome.Shell"));
        sleeper.start("sleep", {"60"});
        ASSERT_TRUE(sleeper.waitForStarted());
        self = static_cast<uint>(getpid());
        child = static_cast<uint>(sleeper.processId());
    }
    void TearDown() override {
        sleeper.kill();
        sleeper.waitForFinished();
    }
    void exportExtension(QDBusConnection& connection, FakeExtension& extension) {
        ASSERT_TRUE(connection.registerObject(kPath, &extension, QDBusConnection::ExportAllSlots));
    }
    // Resets the subscription and the missing count for each workspace. An empty
    // ActivatedApplication is stored as nullopt, so activations keeps every event in order.
    std::unique_ptr<GnomeShellWorkspace> workspace() {
        auto made = std::make_unique<GnomeShellWorkspace>(program);
        subscription = made->didActivateApplication().sink([this](const ActivatedApplication& a) {
            activations.push_back(a ? a->wait() : std::nullopt);
        });
        missing = 0;
        QObject::connect(made.get(), &GnomeShellWorkspace::extensionMissing, [this] { ++missing; });
        return made;
    }

    // These two values make the session GNOME on Wayland, which the last test shows isSupported
    // requires.
    ScopedEnvironment wayland{"WAYLAND_DISPLAY", "wayland-test"};
    ScopedEnvironment desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
    PrivateBus bus;
    QDBusConnection shell = bus.connect("shell");
    QDBusConnection other = bus.connect("other");
    QDBusConnection program = bus.connect("program");
    QProcess sleeper;
    uint self = 0;
    uint child = 0;
    combine::AnyCancellable subscription;
    std::vector<std::optional<RunningApplication>> activations;
    int missing = 0;
};

}  // namespace

TEST_F(GnomeShellWorkspaceTest, TheWindowInFrontAtStartUpIsTheFirstActivationAndOnlyTheShellsReportsCount) {
    FakeExtension extension;
    extension.focusedPid = child;
    extension.focusedId = "org.example.Sleep";
    exportExtension(shell, extension);
    auto made = workspace();
    ASSERT_TRUE(made->isSupported());
    // The extension's answer to Current at start-up gives the first activation, here the child.
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 1; }));
    ASSERT_TRUE(activations[0]);
    EXPECT_EQ(activations[0]->executableURL, executableOf(child));
    EXPECT_EQ(activations[0]->name, "sleep");

    // The connection that owns the shell's name is the only one listened to, also after
    // the name moved to another connection.
    FakeExtension successor;
    successor.focusedPid = self;
    struct Step {
        const char* name;
        QDBusConnection* from;
        uint pid;
        std::size_t activations;
        std::optional<std::string> executable;  // of the last activation
    };
    // An activation is added only when the owner of the shell name reports a pid other than the
    // last one credited. The report from other, the repeated self and pid 0 all leave the count at
    // 2, while child after self raises it to 3.
    const std::vector<Step> steps = {
        {"another process, from the shell", &shell, self, 2, executableOf(self)},
        {"another process, from another connection", &other, child, 2, executableOf(self)},
        {"the same process again", &shell, self, 2, executableOf(self)},
        {"nothing focused", &shell, 0, 2, executableOf(self)},
        {"the first process again", &shell, child, 3, executableOf(child)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        focusChanged(*step.from, step.pid, "org.example.Id");
        testsupport::spinEventLoop(150);
        ASSERT_EQ(activations.size(), step.activations);
        ASSERT_TRUE(activations.back());
        EXPECT_EQ(activations.back()->executableURL, step.executable);
    }

    // The successor is exported on other before the name moves, so the new owner can answer
    // Current once it owns the name.
    exportExtension(other, successor);
    ASSERT_TRUE(shell.unregisterService("org.gnome.Shell"));
    ASSERT_TRUE(other.registerService("org.gnome.Shell"));
    // While no one owns the name nothing is known in front; then the new owner is asked.
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 5; }));
    ASSERT_TRUE(activations[3]);
    EXPECT_FALSE(activations[3]->executableURL);
    EXPECT_EQ(activations[4]->executableURL, executableOf(self));
    {
        SCOPED_TRACE("from the shell's former owner");
        // shell gave up the name, so its report must be ignored.
        focusChanged(shell, child, "org.example.Sleep");
        testsupport::spinEventLoop(150);
        EXPECT_EQ(activations.size(), 5u);
    }
    {
        SCOPED_TRACE("from the new owner");
        focusChanged(other, child, "org.example.Sleep");
        ASSERT_TRUE(waitUntil([&] { return activations.size() == 6; }));
        EXPECT_EQ(activations.back()->executableURL, executableOf(child));
    }
    // The extension was present throughout, so extensionMissing never fired.
    EXPECT_EQ(missing, 0);
}

TEST_F(GnomeShellWorkspaceTest, WithoutTheExtensionNothingIsCreditedUntilItIsEnabled) {
    auto made = workspace();
    ASSERT_TRUE(made->isSupported());
    // With nothing exported, the workspace reports the extension missing once and credits nothing.
    ASSERT_TRUE(waitUntil([&] { return missing == 1; }));
    EXPECT_TRUE(activations.empty());

    FakeExtension extension;
    extension.focusedPid = child;
    exportExtension(shell, extension);
    // Another extension, and a state sent by another connection, change nothing.
    extensionState(shell, "other@example.com", 1);
    extensionState(other, GnomeShellWorkspace::kExtensionUuid, 1);
    testsupport::spinEventLoop(150);
    // Neither the foreign uuid nor the sender that doesn't own the name made the workspace ask
    // Current.
    EXPECT_EQ(extension.asked, 0);

    extensionState(shell, GnomeShellWorkspace::kExtensionUuid, 1);
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 1; }));
    EXPECT_EQ(activations[0]->executableURL, executableOf(child));

    // Disabled: the open span ends with an activation of no executable (never recorded),
    // and the line is printed once more.
    extensionState(shell, GnomeShellWorkspace::kExtensionUuid, 2);
    ASSERT_TRUE(waitUntil([&] { return missing == 2; }));
    ASSERT_EQ(activations.size(), 2u);
    ASSERT_TRUE(activations[1]);
    EXPECT_FALSE(activations[1]->executableURL);
    // A second disabled state for an extension that is already disabled raises nothing and adds no
    // activation.
    extensionState(shell, GnomeShellWorkspace::kExtensionUuid, 2);
    testsupport::spinEventLoop(150);
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(activations.size(), 2u);

    // Enabled again: the same window in front is an activation again.
    extensionState(shell, GnomeShellWorkspace::kExtensionUuid, 1);
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 3; }));
    EXPECT_EQ(activations[2]->executableURL, executableOf(child));
}

TEST_F(GnomeShellWorkspaceTest, ShownWindowsAreAskedOfTheExtensionOffTheMainThread) {
    FakeExtension extension;
    extension.shown = {self, 0, child};
    exportExtension(shell, extension);
    auto made = workspace();
    // GnomeWindowList takes shared ownership, so the unique_ptr is moved into a shared_ptr.
    std::shared_ptr<GnomeShellWorkspace> shared(std::move(made));
    GnomeWindowList list(shared);
    std::optional<std::vector<x11::WindowInfo>> windows;
    std::atomic<bool> done = false;
    // The browsers' polling queue asks; the main loop answers for the fake shell.
    std::thread asking([&] {
        windows = list.onScreenWindows();
        done = true;
    });
    // waitUntil keeps the main thread's loop running, and that loop answers for the fake
    // extension; joining straight away would leave the call unanswered.
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    asking.join();
    ASSERT_TRUE(windows);
    // Of shown = {self, 0, child}, pid 0 is dropped, leaving two windows in order, named after the
    // file names of their executables.
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ((*windows)[0].ownerName, QFileInfo(QString::fromStdString(executableOf(self))).fileName().toStdString());
    EXPECT_EQ((*windows)[1].ownerName, "sleep");
    EXPECT_EQ((*windows)[1].storeType, 1);
}

TEST(GnomeShellWorkspace, SupportedOnlyInAGnomeWaylandSession) {
    struct Case {
        const char* name;
        const char* sessionType;
        const char* waylandDisplay;
        const char* desktop;
        bool supported;
    };
    PrivateBus bus;
    // Only the two Wayland cases with GNOME among the desktop names are supported. A list with
    // another entry before GNOME still counts.
    for (const Case& c : {
             Case{"GNOME on Wayland", "wayland", "wayland-0", "GNOME", true},
             Case{"Ubuntu's GNOME", "wayland", "wayland-0", "ubuntu:GNOME", true},
             Case{"GNOME on X11", "x11", nullptr, "GNOME", false},
             Case{"Plasma on Wayland", "wayland", "wayland-0", "KDE", false},
             Case{"no desktop named", "wayland", "wayland-0", nullptr, false},
         }) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment type("XDG_SESSION_TYPE", c.sessionType);
        ScopedEnvironment display("WAYLAND_DISPLAY", c.waylandDisplay);
        ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", c.desktop);
        GnomeShellWorkspace workspace(bus.connect("program"));
        EXPECT_EQ(workspace.isSupported(), c.supported);
    }
}

#include "GnomeShellWorkspace_test.moc"
