/*
 * Runs X11InputMonitor against a private Xvfb, with input sent by xdotool. Left and right button
 * presses and key presses reach the handler; middle button, wheel and pointer motion do not.
 * Counting continues while another client grabs keyboard and pointer. No monitor is installed
 * without a server, and a lost server must not keep the event loop busy.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <ctime>
#include <memory>
#include <xcb/xcb.h>

#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/PrivateXServer.h"

using testsupport::PrivateXServer;

TEST(X11InputMonitor, CountsLeftAndRightPressesAndKeysOnly) {
    PrivateXServer x;
    X11InputMonitor monitor;
    int presses = 0;
    // The handle is kept so this monitor can be removed later in the test.
    auto handle = monitor.addGlobalMonitor([&] { ++presses; });
    ASSERT_TRUE(handle.has_value());

    x.xdotool({"click", "2"});  // middle button
    x.xdotool({"click", "4"});  // wheel
    x.xdotool({"mousemove", "10", "10"});
    // Gives the ignored events time to arrive before zero is checked.
    testsupport::spinEventLoop(200);
    EXPECT_EQ(presses, 0);

    x.xdotool({"click", "1"});
    x.xdotool({"click", "3"});
    x.xdotool({"key", "a"});
    // Each xdotool click or key is a press and a release, yet three calls give three counts, so
    // only presses count.
    EXPECT_TRUE(testsupport::waitUntil([&] { return presses == 3; }, 5000)) << presses;

    // After removal, a further left click must not reach the handler.
    monitor.removeMonitor(*handle);
    x.xdotool({"click", "1"});
    testsupport::spinEventLoop(200);
    EXPECT_EQ(presses, 3);
}

// Another program holding a grab (a game, a virtual machine, a menu) still gets typed at:
// the user is not idle.
TEST(X11InputMonitor, CountsPressesWhileAnotherClientHoldsAGrab) {
    PrivateXServer x;
    X11InputMonitor monitor;
    int presses = 0;
    auto handle = monitor.addGlobalMonitor([&] { ++presses; });
    ASSERT_TRUE(handle.has_value());

    // Connects to the private server through the DISPLAY that PrivateXServer set.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    // Grabs on the root window in asynchronous mode; both grabs must succeed for the test to mean
    // anything.
    auto* keyboard = xcb_grab_keyboard_reply(
        other, xcb_grab_keyboard(other, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    auto* pointer = xcb_grab_pointer_reply(
        other, xcb_grab_pointer(other, 1, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                XCB_NONE, XCB_NONE, XCB_CURRENT_TIME), nullptr);
    ASSERT_TRUE(keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS);
    ASSERT_TRUE(pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS);
    // xcb replies are heap memory freed with free.
    std::free(keyboard);
    std::free(pointer);

    x.xdotool({"key", "a"});
    x.xdotool({"click", "1"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return presses == 2; }, 5000)) << presses;
    // Disconnecting releases both grabs.
    xcb_disconnect(other);
}

TEST(X11InputMonitor, WithoutAnXServerNoMonitorIsInstalled) {
    const char* old = std::getenv("DISPLAY");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // Display :199 is expected to have no server; the old DISPLAY is restored afterwards.
    setenv("DISPLAY", ":199", 1);
    X11InputMonitor monitor;
    EXPECT_FALSE(monitor.addGlobalMonitor([] {}).has_value());
    if (saved) setenv("DISPLAY", saved->c_str(), 1);
    else unsetenv("DISPLAY");
}

// When the X server goes away its socket stays readable: the monitor must stop watching
// it instead of waking the event loop without end.
TEST(X11InputMonitor, ALostServerDoesNotKeepTheEventLoopBusy) {
    // Held by pointer so the server can be stopped while the monitor stays alive.
    auto x = std::make_unique<PrivateXServer>();
    X11InputMonitor monitor;
    auto handle = monitor.addGlobalMonitor([] {});
    ASSERT_TRUE(handle.has_value());
    x.reset();  // the server ends

    // Process CPU time in milliseconds: 2 s and 5000000 ns give 2005.
    auto cpuNow = [] {
        timespec t {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    // Lets the lost connection be noticed before the CPU time is measured.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    double before = cpuNow();
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    // 100 ms of CPU in a 500 ms wait means less than a fifth of one core.
    EXPECT_LT(cpuNow() - before, 100.0) << "milliseconds of CPU in half a second of idle event loop";
}
