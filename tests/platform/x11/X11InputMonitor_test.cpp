#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "platform/x11/X11InputMonitor.h"
#include "support/TestSupport.h"

namespace {

// An X server of the test's own, with DISPLAY pointing at it while the test runs.
class PrivateXServer {
public:
    PrivateXServer() {
        const char* old = std::getenv("DISPLAY");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        for (int n = 140; n < 180; ++n) {
            if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QString("/tmp/.X%1-lock").arg(n))) continue;
            display_ = ":" + std::to_string(n);
            break;
        }
        server_.start("Xvfb", {QString::fromStdString(display_), "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        setenv("DISPLAY", display_.c_str(), 1);
        testsupport::waitUntil([] { return QProcess::execute("xdpyinfo", {}) == 0; }, 10000);
    }
    ~PrivateXServer() {
        server_.terminate();
        server_.waitForFinished(3000);
        if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
        else unsetenv("DISPLAY");
    }
    void xdotool(const QStringList& arguments) { QProcess::execute("xdotool", arguments); }

private:
    QProcess server_;
    std::string display_;
    std::optional<std::string> saved_;
};

}  // namespace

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
