#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/AccessibilityBridge.h"
#include "platform/dbus/PrivateBus.h"
#include "support/TestSupport.h"

using namespace std::chrono_literals;

namespace {

const QString kName = QString::fromLatin1(AccessibilityBridge::kConnectionName);

// Connects as Qt's bridge does, by its connection's name, on a thread of its own; a connect
// that waits for good ends the test program, since nothing can free the D-Bus thread then.
QDBusConnection connectAsTheBridge(const std::string& address) {
    auto connected = std::async(std::launch::async,
                                [address] { return QDBusConnection::connectToBus(QString::fromStdString(address), kName); });
    if (connected.wait_for(5s) != std::future_status::ready) {
        std::fprintf(stderr, "connecting under Qt's name waited for the accessibility bus\n");
        std::_Exit(1);
    }
    return connected.get();
}

std::string silentListener(const QTemporaryDir& folder, int& fd) {
    const QString path = folder.filePath("silent.sock");
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.toLocal8Bit().constData());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 64), 0);
    return "unix:path=" + path.toStdString();
}

}  // namespace

TEST(AccessibilityBridge, TheBridgeNeverWaitsForASilentBusAndGetsOneThatAnswered) {
    QTemporaryDir folder;
    int fd = -1;
    const std::string silent = silentListener(folder, fd);
    testsupport::PrivateBus healthy;
    struct Case {
        std::string name;
        std::string address;
        atspi::AccessibilityBus::State state;
        bool connected;
    };
    const std::vector<Case> cases{
        {"a bus that never answers", silent, atspi::AccessibilityBus::State::silent, false},
        {"a bus that answers", healthy.address().toStdString(), atspi::AccessibilityBus::State::answered, true},
    };
    const char* old = std::getenv("AT_SPI_BUS_ADDRESS");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("AT_SPI_BUS_ADDRESS", c.address.c_str(), 1);
        std::optional<atspi::AccessibilityBus> probed;
        AccessibilityBridge::deferUntilProbed(600ms, [&](const atspi::AccessibilityBus& bus) { probed = bus; });
        // Before the probe is done (a silent bus has it wait the whole bound): the bridge,
        // made now, finds the dead connection.
        if (!c.connected) {
            EXPECT_FALSE(connectAsTheBridge(c.address).isConnected());
        }

        ASSERT_TRUE(testsupport::waitUntil([&] { return probed.has_value(); }, 30000));
        EXPECT_EQ(probed->state, c.state);
        const QDBusConnection after = connectAsTheBridge(c.address);
        EXPECT_EQ(after.isConnected(), c.connected);
        if (c.connected) {
            EXPECT_FALSE(after.baseService().isEmpty()) << "registered on the bus";
        }
        QDBusConnection::disconnectFromBus(kName);
    }
    if (saved) setenv("AT_SPI_BUS_ADDRESS", saved->c_str(), 1);
    else unsetenv("AT_SPI_BUS_ADDRESS");
    ::close(fd);
}
