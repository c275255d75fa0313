#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/atspi/AccessibilityBusProbe.h"
#include "platform/dbus/PrivateBus.h"
#include "support/TestSupport.h"

using atspi::AccessibilityBus;
using testsupport::PrivateBus;
using namespace std::chrono_literals;

namespace {

// A socket that takes connections (the kernel's backlog) and never reads or answers: a
// hung bus.
class SilentListener {
public:
    SilentListener() {
        const QString path = folder_.filePath("silent.sock");
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.toLocal8Bit().constData());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 64) != 0) ADD_FAILURE();
        address_ = "unix:path=" + path.toStdString();
    }
    ~SilentListener() { ::close(fd_); }
    const std::string& address() const { return address_; }

private:
    QTemporaryDir folder_;
    int fd_ = -1;
    std::string address_;
};

// org.a11y.Bus as a launcher serves it: its status, and the address it hands out; or, muted,
// a launcher that takes every call and answers none.
class FakeLauncher : public QDBusVirtualObject {
public:
    FakeLauncher(QDBusConnection connection, std::optional<std::string> address)
        : connection_(std::move(connection)), address_(std::move(address)) {
        connection_.registerVirtualObject("/org/a11y/bus", this);
        connection_.registerService("org.a11y.Bus");
    }
    ~FakeLauncher() override {
        connection_.unregisterService("org.a11y.Bus");
        connection_.unregisterObject("/org/a11y/bus");
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (!address_) return true;
        if (message.member() == "GetAddress")
            connection.send(message.createReply(QString::fromStdString(*address_)));
        else if (message.member() == "Get")
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
        else
            return false;
        return true;
    }

private:
    QDBusConnection connection_;
    std::optional<std::string> address_;
};

// Sets or clears a variable for the test's length.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The probe on a thread of its own, with the main loop running meanwhile, so that the fake
// launcher on this thread can answer.
AccessibilityBus probe(std::chrono::milliseconds bound, std::chrono::milliseconds& took) {
    const auto started = std::chrono::steady_clock::now();
    auto result = std::async(std::launch::async, [bound] { return atspi::probeAccessibilityBus(bound); });
    testsupport::waitUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 30000);
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return result.get();
}

}  // namespace

TEST(AccessibilityBusProbe, AnswersOnlyForABusThatAnswersAndGivesUpOnASilentOneAtTheBound) {
    PrivateBus accessibility;
    PrivateBus session;
    SilentListener silent;
    const std::string healthy = accessibility.address().toStdString();
    enum class Launcher { none, handsOutHealthy, handsOutSilent, mute };
    struct Case {
        std::string name;
        std::optional<std::string> variable;
        bool sessionBus;
        Launcher launcher;
        AccessibilityBus::State state;
        std::string address;
    };
    const std::vector<Case> cases{
        {"variable names a bus that answers", healthy, true, Launcher::none, AccessibilityBus::State::answered, healthy},
        {"variable names a bus that never answers", silent.address(), true, Launcher::none, AccessibilityBus::State::silent,
         silent.address()},
        {"the variable wins over the launcher", healthy, true, Launcher::handsOutSilent, AccessibilityBus::State::answered,
         healthy},
        {"launcher hands out a bus that answers", std::nullopt, true, Launcher::handsOutHealthy,
         AccessibilityBus::State::answered, healthy},
        {"launcher hands out a bus that never answers", std::nullopt, true, Launcher::handsOutSilent,
         AccessibilityBus::State::silent, silent.address()},
        {"launcher that never answers", std::nullopt, true, Launcher::mute, AccessibilityBus::State::silent, ""},
        {"no launcher on the session bus", std::nullopt, true, Launcher::none, AccessibilityBus::State::none, ""},
        {"no session bus", std::nullopt, false, Launcher::none, AccessibilityBus::State::none, ""},
    };
    constexpr auto bound = 1500ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable variable("AT_SPI_BUS_ADDRESS", c.variable);
        ScopedVariable sessionAddress("DBUS_SESSION_BUS_ADDRESS",
                                      c.sessionBus ? session.address().toStdString() : std::string("disabled:"));
        std::optional<FakeLauncher> launcher;
        if (c.launcher == Launcher::handsOutHealthy) launcher.emplace(session.connect("launcher"), healthy);
        if (c.launcher == Launcher::handsOutSilent) launcher.emplace(session.connect("launcher"), silent.address());
        if (c.launcher == Launcher::mute) launcher.emplace(session.connect("launcher"), std::nullopt);

        std::chrono::milliseconds took{};
        const AccessibilityBus found = probe(bound, took);
        EXPECT_EQ(found.state, c.state) << found.reason;
        EXPECT_EQ(found.address, c.address);
        EXPECT_LT(took, bound + 1000ms) << "the bound holds";
        if (c.state == AccessibilityBus::State::silent) {
            EXPECT_GE(took, bound - 50ms) << "a silent bus is given the whole bound";
            EXPECT_FALSE(found.reason.empty());
        }
    }
}
