#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

// Standard output captured for a step of a test. An assertion that leaves the test early
// still ends the capture, and what it held is printed: otherwise the failure's message,
// and every report of the run after it, would go into the capture and the run would end
// failed without a word.
class CapturedStdout {
public:
    CapturedStdout() { testing::internal::CaptureStdout(); }
    ~CapturedStdout() {
        if (!taken_) std::fputs(testing::internal::GetCapturedStdout().c_str(), stdout);
    }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    std::string take() {
        taken_ = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool taken_ = false;
};

// Runs the main event loop until the condition holds or the time is up. The time only
// bounds a failure: a loaded machine may take seconds for what usually takes milliseconds.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Drains the main queue for a while (deliveries posted from other threads).
inline void spinEventLoop(int milliseconds = 20) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < milliseconds);
}

// A server or X server a test starts goes with the test program, also when the program
// crashes or is killed: a survivor would hold CTest's output pipe open.
inline void endsWithTheTest(QProcess& process) {
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != test) _exit(1);
    });
}

// Points every folder the program writes to into a fresh temporary folder, and restores
// the environment when it goes.
class ScopedHome {
public:
    ScopedHome() {
        set("ORVELIN_DATA_BASE", dir_.filePath("data").toStdString());
        set("ORVELIN_GROUP_CONTAINER", dir_.filePath("group").toStdString());
        set("HOME", dir_.filePath("home").toStdString());
        set("XDG_DATA_HOME", dir_.filePath("home/.local/share").toStdString());
        unsetenv("APP_SANDBOX_CONTAINER_ID");
    }
    ~ScopedHome() {
        for (auto& [name, value] : saved_) {
            if (value.second) setenv(name.c_str(), value.first.c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    std::string path(const std::string& relative = {}) const {
        return relative.empty() ? dir_.path().toStdString() : dir_.filePath(QString::fromStdString(relative)).toStdString();
    }

private:
    void set(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = {old ? old : "", old != nullptr};
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    QTemporaryDir dir_;
    std::map<std::string, std::pair<std::string, bool>> saved_;
};

// One environment variable set (or removed, for a null value) for a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (saved_) setenv(name_.c_str(), saved_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace testsupport
