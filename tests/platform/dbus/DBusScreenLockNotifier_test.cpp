/*
 * Tests DBusScreenLockNotifier on a private dbus-daemon. The fixture serves a fake logind manager
 * on one connection and gives the notifier separate session and system connections to the same
 * bus. It records each lock as "L" and each unlock as "U" in a string. The tests emit signals from
 * a plain sender connection or from the logind connection. This checks which interfaces, paths,
 * sessions and senders the notifier accepts as a lock change.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>

#include "platform/dbus/DBusScreenLockNotifier.h"
#include "support/TestSupport.h"

namespace {

// A bus daemon of the test's own.
class PrivateBus {
public:
    // The daemon prints its address on stdout because of --print-address=1. The first line it
    // writes is taken as the address.
    PrivateBus() {
        testsupport::endsWithTheTest(daemon_);
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        daemon_.waitForReadyRead(5000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Each connection opened through connect is dropped by name before the daemon is stopped.
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        daemon_.waitForFinished(2000);
    }
    // Connection names are process-wide: each bus gets names of its own.
    QDBusConnection connect(const QString& role) {
        // The counter is static, so it is shared by every PrivateBus in the process and names stay
        // unique across tests.
        static int serial = 0;
        names_.push_back(role + QString::number(++serial));
        return QDBusConnection::connectToBus(address_, names_.back());
    }

private:
    QStringList names_;
    QProcess daemon_;
    QString address_;
};

// logind's manager as far as the notifier asks it.
class FakeLogin1Manager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    // Every PID is answered with session _31, which the tests then treat as the notifier's own
    // session.
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath("/org/freedesktop/login1/session/_31"); }
};

// ActiveChanged carries one bool argument, while Lock and Unlock are sent without arguments.
void emitSignal(QDBusConnection& bus, const char* path, const char* interface, const char* name,
                std::optional<bool> argument = std::nullopt) {
    auto message = QDBusMessage::createSignal(path, interface, name);
    if (argument) message << *argument;
    bus.send(message);
}

class DBusScreenLockNotifierTest : public ::testing::Test {
protected:
    // The notifier is destroyed first, while the bus and its connections are all still alive.
    void TearDown() override { notifier.reset(); }
    void SetUp() override {
        // Owning the logind name on this connection makes it the connection that the notifier's
        // session lookup reaches. It is also the only sender whose session signals count.
        ASSERT_TRUE(login1.registerService("org.freedesktop.login1"));
        login1.registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots);
        notifier = std::make_unique<DBusScreenLockNotifier>(bus.connect("session"), bus.connect("system"));
        locked = notifier->screenIsLocked().sink([this](const ScreenLockNotification&) { events += "L"; });
        unlocked = notifier->screenIsUnlocked().sink([this](const ScreenLockNotification&) { events += "U"; });
        // This gives the notifier time to learn its session path before any signal is sent.
        testsupport::spinEventLoop(200);  // the session path arrives without waiting
    }
    // Polls for up to 3000 ms for exactly this string, so an extra or missing event makes it
    // false.
    bool expect(const std::string& wanted) { return testsupport::waitUntil([&] { return events == wanted; }, 3000); }

    // Declared first so the daemon is up before the connections below are made from it.
    PrivateBus bus;
    QDBusConnection sender = bus.connect("sender");
    QDBusConnection login1 = bus.connect("login1");
    FakeLogin1Manager manager;
    std::unique_ptr<DBusScreenLockNotifier> notifier;
    combine::AnyCancellable locked, unlocked;
    std::string events;
};

}  // namespace

// The freedesktop interface is sent at two different paths and the gnome interface at a third.
// Each true gives "L" and each false gives "U".
TEST_F(DBusScreenLockNotifierTest, ScreenSaversOfBothDesktopsAtAnyPath) {
    emitSignal(sender, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", true);
    EXPECT_TRUE(expect("L")) << events;
    emitSignal(sender, "/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", false);
    EXPECT_TRUE(expect("LU")) << events;
    emitSignal(sender, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", true);
    emitSignal(sender, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", false);
    EXPECT_TRUE(expect("LULU")) << events;
}

// A logind Lock for session _31 gives "L". The screensaver turning on while already locked adds
// nothing, and an Unlock for another session (_99) is ignored.
TEST_F(DBusScreenLockNotifierTest, LogindSessionLockCountsOnceWithTheScreenSaverAndOnlyForOurSession) {
    emitSignal(login1, "/org/freedesktop/login1/session/_31", "org.freedesktop.login1.Session", "Lock");
    EXPECT_TRUE(expect("L")) << events;
    emitSignal(sender, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", true);
    emitSignal(login1, "/org/freedesktop/login1/session/_99", "org.freedesktop.login1.Session", "Unlock");
    testsupport::spinEventLoop(200);
    EXPECT_EQ(events, "L");
    // A sender that is not logind cannot unlock the session.
    emitSignal(sender, "/org/freedesktop/login1/session/_31", "org.freedesktop.login1.Session", "Unlock");
    testsupport::spinEventLoop(200);
    EXPECT_EQ(events, "L");
    // Only logind's Unlock for session _31 brings the "U".
    emitSignal(login1, "/org/freedesktop/login1/session/_31", "org.freedesktop.login1.Session", "Unlock");
    EXPECT_TRUE(expect("LU")) << events;
}

#include "DBusScreenLockNotifier_test.moc"
