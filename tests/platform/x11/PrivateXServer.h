#pragma once

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <optional>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

inline bool stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return true;
    // Terminated, not killed: the server removes its lock file and socket.
    process.terminate();
    if (process.waitForFinished(3000)) return true;
    process.kill();
    return process.waitForFinished(3000);
}

inline bool xServerAnswers(const std::string& display) {
    QProcess probe;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    probe.setProcessEnvironment(environment);
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start("xdpyinfo", {});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Starts Xvfb in the given process on a display of its own and returns that display,
// empty when none came up.
//
// The display number is drawn at random from a wide range rather than left to
// "-displayfd": that option makes every server started at once scan up from :0, and a
// server taking a number that another one is just giving up loses its sockets to the
// leaving server's clean-up (its clients then reach nothing). A number already in use
// makes the server exit at once; then another number is drawn. The server is ours once
// its lock file names its process.
inline std::string startXvfb(QProcess& server, const QString& screen) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int number = QRandomGenerator::global()->bounded(1000, 30000);
        const std::string display = ":" + std::to_string(number);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start("Xvfb", {QString::fromStdString(display), "-screen", "0", screen, "-nolisten", "tcp"});
        if (!server.waitForStarted(5000)) return {};
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        auto ours = [&] {
            if (!lock.open(QIODevice::ReadOnly)) return false;
            const bool same = lock.readAll().trimmed().toLongLong() == server.processId();
            lock.close();
            return same;
        };
        waitUntil([&] { return server.state() == QProcess::NotRunning || (ours() && xServerAnswers(display)); }, 10000);
        if (server.state() == QProcess::Running && ours() && xServerAnswers(display)) return display;
        stopProcess(server);
    }
    return {};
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
    const std::string& display() const { return display_; }

private:
    QProcess server_;
    std::string display_;
    std::optional<std::string> saved_;
};

}  // namespace testsupport
