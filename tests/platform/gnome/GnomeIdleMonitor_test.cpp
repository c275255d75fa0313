/*
 * Tests GnomeIdleMonitor against a fake of Mutter's idle monitor on a private bus. The monitor is
 * expected to add a 1000 ms idle watch and a user-active watch. A WatchFired for the idle watch
 * counts as one input, and after it a new user-active watch appears whose firing counts once.
 * Signals from connections that don't own the Mutter name, or for unknown ids, count nothing.
 * After removeMonitor nothing counts at all, and without a bus addGlobalMonitor returns nothing.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>

#include "platform/dbus/PrivateBus.h"
#include "platform/gnome/GnomeIdleMonitor.h"
#include "support/TestSupport.h"

using testsupport::PrivateBus;
using testsupport::waitUntil;

namespace {

// Mutter's idle monitor as far as the program uses it: every watch gets the next id.
class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public slots:
    // Records each requested interval and hands out the next id from the shared counter, so idle
    // and active watches can be told apart by id.
    uint AddIdleWatch(qulonglong interval) {
        idleIntervals << interval;
        return idleWatch = ++lastId;
    }
    uint AddUserActiveWatch() { return activeWatch = ++lastId; }

public:
    QList<qulonglong> idleIntervals;
    uint idleWatch = 0;
    uint activeWatch = 0;
    uint lastId = 0;
};

// Emits WatchFired for the given id from the given connection. Sending it from a connection other
// than mutter checks that the monitor looks at the sender.
void fire(QDBusConnection& from, uint id) {
    auto signal = QDBusMessage::createSignal("/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor", "WatchFired");
    signal << id;
    from.send(signal);
}

}  // namespace

TEST(GnomeIdleMonitor, ThePauseAndTheReturnOfTheUserStandForInputsOnlyFromMutter) {
    PrivateBus bus;
    auto mutter = bus.connect("mutter");
    auto other = bus.connect("other");
    FakeIdleMonitor fake;
    ASSERT_TRUE(mutter.registerService("org.gnome.Mutter.IdleMonitor"));
    ASSERT_TRUE(mutter.registerObject("/org/gnome/Mutter/IdleMonitor/Core", &fake, QDBusConnection::ExportAllSlots));

    GnomeIdleMonitor monitor(bus.connect("program"));
    int inputs = 0;
    auto handle = monitor.addGlobalMonitor([&] { ++inputs; });
    ASSERT_TRUE(handle);
    ASSERT_TRUE(waitUntil([&] { return fake.idleWatch != 0 && fake.activeWatch != 0; }));
    EXPECT_EQ(fake.idleIntervals, QList<qulonglong>{1000});
    // The signal subscription is in place once the bus has the match rule: a first
    // pause is awaited before the table starts.
    fire(mutter, fake.idleWatch);
    ASSERT_TRUE(waitUntil([&] { return inputs == 1; }));
    uint returnWatch = 0;
    // The first two watches took ids 1 and 2, so after the first pause the new user-active watch
    // must be id 3. The predicate copies that id into returnWatch.
    ASSERT_TRUE(waitUntil([&] { return (returnWatch = fake.activeWatch) == fake.lastId && fake.lastId == 3; }));

    struct Step {
        const char* name;
        QDBusConnection* from;
        uint id;
        int inputs;
    };
    const uint pause = fake.idleWatch;
    // The steps run in order and each expects the running total. Only the return and the next
    // pause sent from mutter raise it, from 1 to 2 to 3.
    for (const Step& step : {
             Step{"a pause, from another connection", &other, pause, 1},
             Step{"the return, from another connection", &other, returnWatch, 1},
             Step{"a watch of another program", &mutter, 99, 1},
             Step{"the return of the user", &mutter, returnWatch, 2},
             Step{"the same return watch again (it fires once)", &mutter, returnWatch, 2},
             Step{"the next pause", &mutter, pause, 3},
         }) {
        SCOPED_TRACE(step.name);
        fire(*step.from, step.id);
        // A count that must not change can't be waited for, so the loop spins 150 ms to give a
        // wrongly accepted signal time to arrive.
        testsupport::spinEventLoop(150);
        EXPECT_EQ(inputs, step.inputs);
    }
    // Once the monitor is removed, a pause from mutter must leave the count at 3.
    monitor.removeMonitor(*handle);
    fire(mutter, pause);
    testsupport::spinEventLoop(150);
    EXPECT_EQ(inputs, 3);
}

TEST(GnomeIdleMonitor, WithoutABusNoMonitorIsInstalled) {
    // An address with no bus behind it, so the monitor's connection is not connected.
    GnomeIdleMonitor monitor(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "no-bus"));
    EXPECT_FALSE(monitor.addGlobalMonitor([] {}));
}

#include "GnomeIdleMonitor_test.moc"
