#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <fstream>
#include <vector>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/x11/PrivateXServer.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XcbWindowList.h"

using testsupport::PrivateXServer;

namespace {

// Plays the window manager: makes client windows and sets _NET_ACTIVE_WINDOW.
class WindowManagerStandIn {
public:
    WindowManagerStandIn() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        active_ = atom("_NET_ACTIVE_WINDOW");
        pid_ = atom("_NET_WM_PID");
    }
    ~WindowManagerStandIn() { xcb_disconnect(c_); }

    xcb_window_t window(const std::string& instance, const std::string& klass, std::optional<uint32_t> pid) {
        xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        std::string wmClass = instance + '\0' + klass + '\0';
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(wmClass.size()), wmClass.data());
        if (pid) xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, pid_, XCB_ATOM_CARDINAL, 32, 1, &*pid);
        xcb_flush(c_);
        return w;
    }
    // Shows the windows and lists them as the manager's stacking list, bottom to top.
    void show(const std::vector<xcb_window_t>& windows) {
        for (auto w : windows) xcb_map_window(c_, w);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 32,
                            static_cast<uint32_t>(windows.size()), windows.data());
        xcb_flush(c_);
    }
    void activate(xcb_window_t w) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, active_, XCB_ATOM_WINDOW, 32, 1, &w);
        xcb_flush(c_);
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        xcb_atom_t a = reply->atom;
        free(reply);
        return a;
    }
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t active_, pid_;
};

std::string selfExecutable() { return QFileInfo("/proc/self/exe").symLinkTarget().toStdString(); }

const QString kWindowProgram = QStringLiteral(ORVELIN_BINARY_DIR "/tests/orvelin_x11_window");

// The test client, plainly or in a bubblewrap sandbox with a pid namespace of its own (as
// Flatpak runs programs); with flatpakInfo, that file is the sandbox's /.flatpak-info.
// Returns its window, 0 when it did not come up.
xcb_window_t startClient(QProcess& client, const QStringList& arguments, bool privatePids,
                         const QString& flatpakInfo = {}) {
    testsupport::endsWithTheTest(client);
    if (!privatePids) {
        client.start(kWindowProgram, arguments);
    } else {
        QStringList sandbox{"--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64",
                            "/lib64", "--symlink", "usr/bin", "/bin", "--proc", "/proc", "--dev", "/dev",
                            "--ro-bind", ORVELIN_BINARY_DIR, ORVELIN_BINARY_DIR, "--unshare-pid", "--die-with-parent"};
        if (!flatpakInfo.isEmpty()) sandbox << "--ro-bind" << flatpakInfo << "/.flatpak-info";
        client.start("bwrap", sandbox << kWindowProgram << arguments);
    }
    if (!client.waitForStarted(5000)) return 0;
    QByteArray line;
    testsupport::waitUntil([&] {
        line += client.readAllStandardOutput();
        return line.contains('\n') || client.state() == QProcess::NotRunning;
    }, 10000);
    return line.trimmed().toUInt();
}

}  // namespace

TEST(X11Workspace, ActivationsCarryTheProcessAndItsDesktopEntry) {
    testsupport::ScopedHome home;
    PrivateXServer x;
    // A desktop entry for the test program, found by its window class, with an icon file.
    QDir().mkpath(QString::fromStdString(home.path("home/.local/share/applications")));
    QString iconPath = QString::fromStdString(home.path("tool.png"));
    QImage(40, 40, QImage::Format_ARGB32).save(iconPath);
    std::ofstream(home.path("home/.local/share/applications/org.example.Tool.desktop"))
        << "[Desktop Entry]\nType=Application\nExec=tool\nStartupWMClass=ToolClass\nIcon=" << iconPath.toStdString() << "\n";

    X11Workspace workspace;
    ASSERT_TRUE(workspace.isSupported());
    std::vector<std::optional<RunningApplication>> activations;
    auto s = workspace.didActivateApplication().sink([&](const ActivatedApplication& app) { activations.push_back(app ? app->wait() : std::nullopt); });

    WindowManagerStandIn wm;
    auto tool = wm.window("tool", "ToolClass", static_cast<uint32_t>(::getpid()));
    auto toolSecond = wm.window("tool", "ToolClass", static_cast<uint32_t>(::getpid()));
    // A second program: a client of its own (a pid set on a window of this process would
    // be overruled by the server's record of the client).
    QProcess other;
    auto server = startClient(other, {"other", "Other"}, false);
    ASSERT_NE(server, 0u);

    wm.activate(tool);
    ASSERT_TRUE(testsupport::waitUntil([&] { return activations.size() == 1; }));
    ASSERT_TRUE(activations[0].has_value());
    EXPECT_EQ(activations[0]->executableURL, selfExecutable());
    EXPECT_EQ(activations[0]->name, QFileInfo(QString::fromStdString(selfExecutable())).fileName().toStdString());
    EXPECT_EQ(QFileInfo(QString::fromStdString(activations[0]->bundleURL.value_or(""))).fileName(), "org.example.Tool.desktop");
    ASSERT_TRUE(activations[0]->icon);
    auto icon = activations[0]->icon();
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(40, 40));

    // Another window of the same process is no new activation; the desktop is none.
    wm.activate(toolSecond);
    wm.activate(XCB_WINDOW_NONE);
    wm.activate(server);
    ASSERT_TRUE(testsupport::waitUntil([&] { return activations.size() == 2; }));
    testsupport::spinEventLoop(100);
    ASSERT_EQ(activations.size(), 2u);
    // Without a desktop entry the executable stands for the bundle.
    ASSERT_TRUE(activations[1].has_value());
    EXPECT_EQ(activations[1]->name, "orvelin_x11_window");
    EXPECT_EQ(activations[1]->bundleURL, activations[1]->executableURL);
    EXPECT_FALSE(activations[1]->icon);
    other.closeWriteChannel();
    other.waitForFinished(5000);
}

// A browser's page is read anew when its process's window comes forward again: restored
// after no window was at the front, or another of its windows. That is no activation.
TEST(X11Workspace, TheFrontProcessComingForwardAgainIsAFrontWindowChange) {
    testsupport::ScopedHome home;
    PrivateXServer x;
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isSupported());
    int activations = 0, changes = 0;
    auto a = workspace.didActivateApplication().sink([&](const ActivatedApplication&) { ++activations; });
    auto c = workspace.didChangeFrontWindow().sink([&](const FrontWindowChange&) { ++changes; });

    WindowManagerStandIn wm;
    auto first = wm.window("tool", "Tool", static_cast<uint32_t>(::getpid()));
    auto second = wm.window("tool", "Tool", static_cast<uint32_t>(::getpid()));
    QProcess other;
    auto server = startClient(other, {"other", "Other"}, false);
    ASSERT_NE(server, 0u);

    struct Step {
        const char* name;
        xcb_window_t window;
        int activations, changes;  // counted after the step
    };
    const Step steps[] = {
        {"the process comes forward", first, 1, 0},
        {"the same window again", first, 1, 0},
        {"another window of it", second, 1, 1},
        {"no window (minimised)", XCB_WINDOW_NONE, 1, 1},
        {"restored", second, 1, 2},
        {"another program", server, 2, 2},
        {"back to the first program", first, 3, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        wm.activate(step.window);
        testsupport::waitUntil([&] { return activations == step.activations && changes == step.changes; });
        testsupport::spinEventLoop(100);
        EXPECT_EQ(activations, step.activations);
        EXPECT_EQ(changes, step.changes);
    }
    other.closeWriteChannel();
    other.waitForFinished(5000);
}

// A browser whose window lacks _NET_WM_PID must be named the same by the front
// application and by the window list, or its monitor would find no window of its own.
TEST(X11Workspace, AWindowWithoutPidIsNamedAlikeByTheWindowList) {
    testsupport::ScopedHome home;
    PrivateXServer x;
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isSupported());
    std::vector<std::optional<RunningApplication>> activations;
    auto s = workspace.didActivateApplication().sink([&](const ActivatedApplication& app) { activations.push_back(app ? app->wait() : std::nullopt); });

    WindowManagerStandIn wm;
    auto anonymous = wm.window("anon", "Anon", std::nullopt);
    wm.show({anonymous});
    wm.activate(anonymous);
    ASSERT_TRUE(testsupport::waitUntil([&] { return activations.size() == 1; }));
    ASSERT_TRUE(activations[0].has_value());
    EXPECT_EQ(activations[0]->executableURL, selfExecutable());

    x11::XcbWindowList list;
    std::optional<std::vector<x11::WindowInfo>> windows;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        windows = list.onScreenWindows();
        return windows && windows->size() == 1;
    }));
    EXPECT_EQ(windows->front().ownerName, activations[0]->name);
}

TEST(X11Workspace, WaylandSessionIsReportedAsUnsupported) {
    const char* old = std::getenv("WAYLAND_DISPLAY");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    testing::internal::CaptureStdout();
    X11Workspace workspace;
    std::string printed = testing::internal::GetCapturedStdout();
    if (saved) setenv("WAYLAND_DISPLAY", saved->c_str(), 1);
    else unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(workspace.isSupported());
    EXPECT_TRUE(printed.empty()) << "the program, not the platform layer, says why: " << printed;
}

// Which process a window is credited to: the X server's record of the client (the host's
// pid, whatever the sandbox calls it) and never a local process for a window of another host.
TEST(X11Workspace, WindowsAreCreditedToTheProcessTheServerKnows) {
    testsupport::ScopedHome home;
    unsetenv("FLATPAK_USER_DIR");
    const std::string flatpak = home.path("home/.local/share/flatpak");
    const std::string exports = flatpak + "/exports/share";
    QDir().mkpath(QString::fromStdString(exports + "/applications"));
    QDir().mkpath(QString::fromStdString(exports + "/icons/hicolor/48x48/apps"));
    std::ofstream(exports + "/applications/org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nExec=/usr/bin/flatpak run org.example.Notes\nIcon=org.example.Notes\n";
    std::ofstream(exports + "/icons/hicolor/index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n";
    QImage(48, 48, QImage::Format_ARGB32).save(QString::fromStdString(exports + "/icons/hicolor/48x48/apps/org.example.Notes.png"));
    const QString info = QString::fromStdString(home.path("flatpak-info"));
    std::ofstream(info.toStdString()) << "[Application]\nname=org.example.Notes\nruntime=runtime/org.example.Platform/x86_64/1\n\n"
                                      << "[Instance]\napp-path=" << flatpak << "/app/org.example.Notes/x86_64/stable/0a1b/files\n";

    struct Case {
        const char* name;
        QStringList arguments;
        bool privatePids;
        QString flatpakInfo;
        std::optional<std::string> executable;
        std::string applicationName;
        std::optional<std::string> bundle;
        std::optional<QSize> icon;
    };
    const std::string program = kWindowProgram.toStdString();
    const std::string flatpakLauncher = flatpak + "/exports/bin/org.example.Notes";
    const Case cases[] = {
        {"local client", {"notes", "Notes"}, false, {}, program, "orvelin_x11_window", program, std::nullopt},
        {"client in a private pid namespace", {"notes", "Notes"}, true, {}, program, "orvelin_x11_window", program,
         std::nullopt},
        {"Flatpak program", {"notes", "Notes"}, true, info, flatpakLauncher, "org.example.Notes",
         exports + "/applications/org.example.Notes.desktop", QSize(48, 48)},
        {"window claiming a foreign client machine", {"notes", "Notes", "elsewhere.example"}, false, {}, std::nullopt,
         "notes", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateXServer x;
        X11Workspace workspace;
        ASSERT_TRUE(workspace.isSupported());
        std::vector<std::optional<RunningApplication>> activations;
        auto s = workspace.didActivateApplication().sink([&](const ActivatedApplication& app) { activations.push_back(app ? app->wait() : std::nullopt); });
        QProcess client;
        auto window = startClient(client, c.arguments, c.privatePids, c.flatpakInfo);
        ASSERT_NE(window, 0u) << client.readAllStandardError().toStdString();

        WindowManagerStandIn wm;
        wm.activate(window);
        ASSERT_TRUE(testsupport::waitUntil([&] { return activations.size() == 1; }));
        ASSERT_TRUE(activations[0].has_value());
        // Run inside a chroot, the kernel names a sandboxed client's file from the machine's
        // root: the chroot's folder stands before the path.
        auto samePath = [](const std::optional<std::string>& got, const std::optional<std::string>& want) {
            if (!got || !want || *got == *want) return got == want;
            return got->size() > want->size() && want->front() == '/' &&
                   got->compare(got->size() - want->size(), want->size(), *want) == 0;
        };
        EXPECT_TRUE(samePath(activations[0]->executableURL, c.executable))
            << activations[0]->executableURL.value_or("(none)") << " for " << c.executable.value_or("(none)");
        EXPECT_EQ(activations[0]->name, c.applicationName);
        EXPECT_TRUE(samePath(activations[0]->bundleURL, c.bundle))
            << activations[0]->bundleURL.value_or("(none)") << " for " << c.bundle.value_or("(none)");
        auto icon = activations[0]->icon ? activations[0]->icon() : std::nullopt;
        EXPECT_EQ(icon ? std::optional<QSize>(icon->size()) : std::nullopt, c.icon);
        client.closeWriteChannel();
        client.waitForFinished(5000);
    }
}

// The window at the front when the program starts is its first application, and the same
// window reported again afterwards is no new activation.
TEST(X11Workspace, TheFrontWindowAtStartUpIsKnownAtOnce) {
    testsupport::ScopedHome home;
    PrivateXServer x;
    QProcess client;
    auto window = startClient(client, {"notes", "Notes"}, false);
    ASSERT_NE(window, 0u);
    WindowManagerStandIn wm;
    wm.activate(window);

    X11Workspace workspace;
    ASSERT_TRUE(workspace.isSupported());
    std::vector<std::optional<RunningApplication>> activations;
    auto s = workspace.didActivateApplication().sink([&](const ActivatedApplication& app) { activations.push_back(app ? app->wait() : std::nullopt); });
    auto lookup = workspace.frontApplication();
    ASSERT_TRUE(lookup);
    // Both usage observers ask at start-up: the second gets the same answer.
    EXPECT_EQ(workspace.frontApplication(), lookup);
    const auto& front = lookup->wait();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->executableURL, kWindowProgram.toStdString());
    wm.activate(window);
    testsupport::spinEventLoop(200);
    EXPECT_TRUE(activations.empty());
    client.closeWriteChannel();
    client.waitForFinished(5000);
}
