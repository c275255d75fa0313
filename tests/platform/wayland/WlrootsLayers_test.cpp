/*
 * Runs the Wayland layers against a private sway compositor. WlrootsWorkspace and
 * WaylandWindowList share one WlrToplevelList, and the first test checks that both name the test
 * program the same way. The other tests check that the compositor's idle and resume reach an idle
 * handler, and that once the compositor stops, the toplevel list empties and an idle event loop
 * uses almost no CPU.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <sys/resource.h>

#include "platform/wayland/PrivateSway.h"
#include "platform/wayland/WaylandIdleMonitor.h"
#include "platform/wayland/WaylandWindowList.h"
#include "platform/wayland/WlrToplevelList.h"
#include "platform/wayland/WlrootsWorkspace.h"

using testsupport::PrivateSway;
using testsupport::waitUntil;

namespace {

// Test window client built next to the tests; each launch passes the app id it should take.
QString windowProgram() { return QStringLiteral(ORVELIN_BINARY_DIR "/tests/orvelin_wayland_window"); }

// Adds user and system CPU time of this process. Seconds and microseconds are summed apart, so 1 s
// 600000 µs plus 0 s 500000 µs gives 1 + 1.1 = 2.1.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

TEST(WlrootsLayers, ActivationsAndTheWindowListNameTheProgramsAlike) {
    testsupport::ScopedHome home;
    // Only org.example.Two gets a desktop entry, in the scoped home's applications folder, so the
    // first program has none.
    QDir().mkpath(QString::fromStdString(home.path("home/.local/share/applications")));
    QFile entry(QString::fromStdString(home.path("home/.local/share/applications/org.example.Two.desktop")));
    entry.open(QIODevice::WriteOnly);
    entry.write("[Desktop Entry]\nType=Application\nExec=two-launcher\n");
    entry.close();
    PrivateSway sway;
    ASSERT_TRUE(sway.running());
    // Shared because both the workspace and the window list below read the same toplevels.
    auto toplevels = std::make_shared<wayland::WlrToplevelList>();
    ASSERT_TRUE(toplevels->isSupported());
    WlrootsWorkspace workspace(toplevels);
    std::vector<std::optional<RunningApplication>> activations;
    // A null activation, or a lookup whose wait() finds nothing, is stored as nullopt, which the
    // ASSERT_TRUE below rejects.
    auto subscription = workspace.didActivateApplication().sink([&](const ActivatedApplication& application) {
        activations.push_back(application ? application->wait() : std::nullopt);
    });

    sway.client(windowProgram(), {"org.example.One"});
    // Each launch waits for its own activation before the next, so the vector's order matches
    // launch order.
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 1; }, 10000));
    sway.client(windowProgram(), {"org.example.Two"});
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 2; }, 10000));
    // Focusing the first window again must produce a third activation.
    sway.swaymsg({"[app_id=org.example.One] focus"});
    ASSERT_TRUE(waitUntil([&] { return activations.size() == 3; }, 10000));

    // The canonical path is compared because the expected executableURL has symlinks resolved.
    std::string executable = QFileInfo(windowProgram()).canonicalFilePath().toStdString();
    for (const auto& application : activations) {
        ASSERT_TRUE(application);
        EXPECT_EQ(application->name, "orvelin_wayland_window");
        EXPECT_EQ(application->executableURL, executable);
    }
    // No desktop entry for the first: its executable stands for the bundle; the second has one.
    EXPECT_EQ(activations[0]->bundleURL, executable);
    // With a desktop entry, bundleURL is the entry file's path.
    EXPECT_EQ(activations[1]->bundleURL, entry.fileName().toStdString());

    wayland::WaylandWindowList list(toplevels);
    auto windows = list.onScreenWindows();
    ASSERT_TRUE(windows);
    // Three activations but two windows: the window list has one entry per toplevel.
    ASSERT_EQ(windows->size(), 2u);
    for (const auto& window : *windows) {
        EXPECT_EQ(window.ownerName, "orvelin_wayland_window");
        EXPECT_EQ(window.storeType, 1);
    }
    ASSERT_EQ(toplevels->toplevels().front().appId, "org.example.One");  // the activated first
}

TEST(WlrootsLayers, IdleAndResumeOfTheCompositorReachTheHandlers) {
    PrivateSway sway;
    ASSERT_TRUE(sway.running());
    WaylandIdleMonitor monitor;
    int calls = 0;
    ASSERT_TRUE(monitor.addGlobalMonitor([&] { ++calls; }));
    // No input devices: the compositor finds the user idle after the pause.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }, 5000));
    // Typing a key ends idleness; ">= 2" allows for more than one further call.
    QProcess::execute("wtype", {"x"});
    ASSERT_TRUE(waitUntil([&] { return calls >= 2; }, 5000));
}

TEST(WlrootsLayers, ACompositorThatWentAwayListsNothingAndDoesNotKeepTheEventLoopBusy) {
    PrivateSway sway;
    ASSERT_TRUE(sway.running());
    // A list of its own and an idle monitor, so both hold connections to the compositor that is
    // stopped below.
    wayland::WlrToplevelList toplevels;
    WaylandIdleMonitor monitor;
    ASSERT_TRUE(monitor.addGlobalMonitor([] {}));
    sway.client(windowProgram(), {"org.example.One"});
    ASSERT_TRUE(waitUntil([&] { return toplevels.toplevels().size() == 1; }, 10000));
    sway.stop();
    ASSERT_TRUE(waitUntil([&] { return toplevels.toplevels().empty(); }, 5000));
    // Lets the disconnect be handled before the CPU time is measured.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    // 0.1 s of CPU in a 0.5 s wait means less than a fifth of one core.
    EXPECT_LT(cpuSeconds() - before, 0.1) << "seconds of CPU in half a second of idle event loop";
}
