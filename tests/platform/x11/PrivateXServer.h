#pragma once

#include <QFile>
#include <QProcess>
#include <optional>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

// An X server of the test's own, with DISPLAY pointing at it while the test runs.
class PrivateXServer {
public:
    PrivateXServer() {
        const char* old = std::getenv("DISPLAY");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        // The server picks a free display itself and writes its number to standard output.
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        waitUntil([&] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, 10000);
        display_ = ":" + QString::fromUtf8(server_.readLine()).trimmed().toStdString();
        setenv("DISPLAY", display_.c_str(), 1);
        waitUntil([] { return QProcess::execute("xdpyinfo", {}) == 0; }, 10000);
    }
    ~PrivateXServer() {
        server_.terminate();
        server_.waitForFinished(3000);
        if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
        else unsetenv("DISPLAY");
    }
    void xdotool(const QStringList& arguments) { QProcess::execute("xdotool", arguments); }
    qint64 serverPid() const { return server_.processId(); }

private:
    QProcess server_;
    std::string display_;
    std::optional<std::string> saved_;
};

}  // namespace testsupport
