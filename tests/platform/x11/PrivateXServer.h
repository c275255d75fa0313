#pragma once

#include <QProcess>
#include <optional>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

inline void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    // Terminated, not killed: the server removes its lock file and socket.
    process.terminate();
    if (process.waitForFinished(5000)) return;
    process.kill();
    process.waitForFinished(3000);
}

// Starts Xvfb in the given process and returns its display, empty when none came up. The
// server picks a free display itself and writes its number to standard output.
// "-noreset": by default the server resets when its last client leaves, and refuses the
// connections that arrive meanwhile; the probe below is such a last client, so without it
// the test's own first connection could be refused (more often, the busier the machine).
inline std::string startXvfb(QProcess& server, const QString& screen) {
    server.setStandardErrorFile(QProcess::nullDevice());
    endsWithTheTest(server);
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    if (!server.waitForStarted(5000)) return {};
    QByteArray number;
    waitUntil([&] {
        number += server.readAllStandardOutput();
        return number.contains('\n') || server.state() == QProcess::NotRunning;
    }, 10000);
    if (!number.contains('\n')) return {};
    const std::string display = ":" + number.trimmed().toStdString();
    auto answers = [&] {
        QProcess probe;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display));
        probe.setProcessEnvironment(environment);
        probe.setStandardOutputFile(QProcess::nullDevice());
        probe.setStandardErrorFile(QProcess::nullDevice());
        probe.start("xdpyinfo", {});
        return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    };
    return waitUntil(answers, 10000) ? display : std::string();
}

// An X server of the test's own, with DISPLAY pointing at it while the test runs.
class PrivateXServer {
public:
    PrivateXServer() {
        const char* old = std::getenv("DISPLAY");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        display_ = startXvfb(server_, "640x480x24");
        if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    }
    ~PrivateXServer() {
        stopProcess(server_);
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
