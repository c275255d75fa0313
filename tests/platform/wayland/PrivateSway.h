#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <unistd.h>

#include "platform/x11/PrivateXServer.h"
#include "support/TestSupport.h"

namespace testsupport {

// A headless Sway of the test's own on a private runtime folder (software rendering, no
// input devices, no XWayland). Sway refuses to run as root, so a root test runs it as
// "nobody"; the test itself stays root and can reach any socket.
class PrivateSway {
public:
    PrivateSway() {
        QFile config(dir_.filePath("sway.conf"));
        config.open(QIODevice::WriteOnly);
        config.write("xwayland disable\noutput HEADLESS-1 resolution 800x600\n");
        config.close();
        QDir(dir_.path()).mkdir("runtime");
        runtime_ = dir_.filePath("runtime");
        QStringList command{"sway", "-c", config.fileName()};
        if (getuid() == 0) {
            QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther);
            QProcess::execute("chown", {"nobody:nogroup", runtime_});
            command = QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command;
        }
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime_);
        environment.insert("HOME", dir_.path());
        environment.insert("WLR_BACKENDS", "headless");
        environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        environment.insert("WLR_RENDERER", "pixman");
        environment.remove("WAYLAND_DISPLAY");
        sway_.setProcessEnvironment(environment);
        sway_.setStandardOutputFile(QProcess::nullDevice());
        sway_.setStandardErrorFile(QProcess::nullDevice());
        sway_.start(command.takeFirst(), command);
        save("XDG_RUNTIME_DIR");
        save("WAYLAND_DISPLAY");
        save("SWAYSOCK");
        setenv("XDG_RUNTIME_DIR", runtime_.toLocal8Bit().constData(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-1", 1);
        waitUntil([&] {
            auto sockets = QDir(runtime_).entryList({"sway-ipc.*.sock"}, QDir::System);
            if (sockets.isEmpty() || !QFile::exists(runtime_ + "/wayland-1")) return false;
            swaysock_ = (runtime_ + "/" + sockets.front()).toStdString();
            return true;
        }, 20000);
        if (!swaysock_.empty()) setenv("SWAYSOCK", swaysock_.c_str(), 1);
    }
    ~PrivateSway() {
        for (auto& client : clients_) stopProcess(*client);
        stopProcess(sway_);
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    bool running() const { return !swaysock_.empty(); }
    void stop() { stopProcess(sway_); }

    // Starts a native client (QT_QPA_PLATFORM=wayland for Qt programs). It reaches Sway by
    // the socket's full path and keeps a runtime folder of its own: Qt refuses one owned by
    // another user (Sway's, when the test is root) and makes /tmp/runtime-<user> instead.
    void client(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        const QString clientRuntime = dir_.filePath("client-runtime");
        QDir().mkpath(clientRuntime);
        QFile::setPermissions(clientRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", clientRuntime);
        environment.insert("WAYLAND_DISPLAY", runtime_ + "/wayland-1");
        environment.insert("QT_QPA_PLATFORM", "wayland");
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        clients_.push_back(std::move(process));
    }
    qint64 clientPid(size_t i) const { return clients_[i]->processId(); }
    void swaymsg(const QStringList& arguments) {
        QProcess::execute("swaymsg", QStringList{"-q"} + arguments);
    }

private:
    void save(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }

    QTemporaryDir dir_;
    QString runtime_;
    QProcess sway_;
    std::string swaysock_;
    std::vector<std::unique_ptr<QProcess>> clients_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
