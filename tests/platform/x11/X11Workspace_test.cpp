#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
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
    auto s = workspace.didActivateApplication().sink([&](const auto& app) { activations.push_back(app); });

    WindowManagerStandIn wm;
    auto tool = wm.window("tool", "ToolClass", static_cast<uint32_t>(::getpid()));
    auto toolSecond = wm.window("tool", "ToolClass", static_cast<uint32_t>(::getpid()));
    auto server = wm.window("xvfb", "Xvfb", static_cast<uint32_t>(x.serverPid()));

    wm.activate(tool);
    ASSERT_TRUE(testsupport::waitUntil([&] { return activations.size() == 1; }));
    ASSERT_TRUE(activations[0].has_value());
    EXPECT_EQ(activations[0]->executableURL, selfExecutable());
    EXPECT_EQ(activations[0]->name, QFileInfo(QString::fromStdString(selfExecutable())).fileName().toStdString());
    EXPECT_EQ(QFileInfo(QString::fromStdString(activations[0]->bundleURL.value_or(""))).fileName(), "org.example.Tool.desktop");
    ASSERT_TRUE(activations[0]->icon.has_value());
    EXPECT_EQ(activations[0]->icon->size(), QSize(40, 40));

    // Another window of the same process is no new activation; the desktop is none.
    wm.activate(toolSecond);
    wm.activate(XCB_WINDOW_NONE);
    wm.activate(server);
    ASSERT_TRUE(testsupport::waitUntil([&] { return activations.size() == 2; }));
    testsupport::spinEventLoop(100);
    ASSERT_EQ(activations.size(), 2u);
    // Without a desktop entry the executable stands for the bundle.
    ASSERT_TRUE(activations[1].has_value());
    EXPECT_EQ(activations[1]->name, "Xvfb");
    EXPECT_EQ(activations[1]->bundleURL, activations[1]->executableURL);
    EXPECT_FALSE(activations[1]->icon.has_value());
}

// A browser whose window lacks _NET_WM_PID must be named the same by the front
// application and by the window list, or its monitor would find no window of its own.
TEST(X11Workspace, AWindowWithoutPidIsNamedAlikeByTheWindowList) {
    testsupport::ScopedHome home;
    PrivateXServer x;
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isSupported());
    std::vector<std::optional<RunningApplication>> activations;
    auto s = workspace.didActivateApplication().sink([&](const auto& app) { activations.push_back(app); });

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
    X11Workspace workspace;
    if (saved) setenv("WAYLAND_DISPLAY", saved->c_str(), 1);
    else unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(workspace.isSupported());
}
