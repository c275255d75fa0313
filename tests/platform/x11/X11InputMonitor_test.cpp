#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/PrivateXServer.h"

using testsupport::PrivateXServer;

TEST(X11InputMonitor, CountsLeftAndRightPressesAndKeysOnly) {
    PrivateXServer x;
    X11InputMonitor monitor;
    int presses = 0;
    auto handle = monitor.addGlobalMonitor([&] { ++presses; });
    ASSERT_TRUE(handle.has_value());

    x.xdotool({"click", "2"});  // middle button
    x.xdotool({"click", "4"});  // wheel
    x.xdotool({"mousemove", "10", "10"});
    testsupport::spinEventLoop(200);
    EXPECT_EQ(presses, 0);

    x.xdotool({"click", "1"});
    x.xdotool({"click", "3"});
    x.xdotool({"key", "a"});
    EXPECT_TRUE(testsupport::waitUntil([&] { return presses == 3; }, 5000)) << presses;

    monitor.removeMonitor(*handle);
    x.xdotool({"click", "1"});
    testsupport::spinEventLoop(200);
    EXPECT_EQ(presses, 3);
}

TEST(X11InputMonitor, WithoutAnXServerNoMonitorIsInstalled) {
    const char* old = std::getenv("DISPLAY");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("DISPLAY", ":199", 1);
    X11InputMonitor monitor;
    EXPECT_FALSE(monitor.addGlobalMonitor([] {}).has_value());
    if (saved) setenv("DISPLAY", saved->c_str(), 1);
    else unsetenv("DISPLAY");
}
