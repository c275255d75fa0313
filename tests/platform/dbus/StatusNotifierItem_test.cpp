/*
 * Tests StatusNotifierItem on a private bus. Fake watchers registered under the watcher service
 * name act as a panel, and the host connection reads the item's properties and calls its menu as a
 * panel would. Each hostChanged value the item emits is recorded in order. The tests cover a
 * watcher that arrives late or is replaced, watchers that refuse, never answer or have no host,
 * and the icon, properties and activation a host sees.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include "platform/dbus/PrivateBus.h"
#include "platform/dbus/StatusNotifierItem.h"
#include "support/TestSupport.h"

using testsupport::PrivateBus;

namespace {

// The watcher as far as an item talks to it: it takes registrations.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public slots:
    // Keeps the service string of each registration, so tests can check what the item sent and how
    // often.
    void RegisterStatusNotifierItem(const QString& service) { registered << service; }

public:
    QStringList registered;
};

// A watcher that takes the item and shows it nowhere: it refuses it, never answers, or
// has no host until it is told of one.
class UnhelpfulWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    enum class Way { refuses, neverAnswers, hasNoHost };
    explicit UnhelpfulWatcher(Way way) : way_(way) {}
    bool hostRegistered() const { return hasHost; }
    // The flag is set before the signal, so a property read caused by the signal already sees a
    // host.
    void hostComes() {
        hasHost = true;
        emit StatusNotifierHostRegistered();
    }
    bool hasHost = false;
    int registrations = 0;

public slots:
    // Every call is counted. refuses answers with an error, and neverAnswers delays its reply and
    // never sends it. hasNoHost gets the normal empty reply, but its
    // IsStatusNotifierHostRegistered property stays false.
    void RegisterStatusNotifierItem(const QString&) {
        ++registrations;
        if (way_ == Way::refuses) sendErrorReply("org.gnome.gjs.JSError.ValueError", "Impossible to register");
        if (way_ == Way::neverAnswers) setDelayedReply(true);
    }
signals:
    void StatusNotifierHostRegistered();

private:
    Way way_;
};

class StatusNotifierItemTest : public ::testing::Test {
protected:
    // Destroys the item while the bus and the watcher connections are still alive.
    void TearDown() override { item.reset(); }
    void makeItem() {
        // A 2×1 icon with one opaque coloured pixel and one fully transparent pixel, so the
        // IconPixmap byte order can be checked.
        QImage pixmap(2, 1, QImage::Format_ARGB32);
        pixmap.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0xFF));
        pixmap.setPixel(1, 0, qRgba(0, 0, 0, 0));
        item = std::make_unique<StatusNotifierItem>(
            bus.connect("item"), StatusNotifierItem::Appearance{"id", "Title", "icon-symbolic", "/themes", pixmap});
        QObject::connect(item.get(), &StatusNotifierItem::hostChanged, [this](bool registered) { hosts << registered; });
        // hostChanged is connected before start, so the first report is not missed.
        item->start();
    }
    // Starts a watcher on the connection, which then owns the watcher's name.
    static void startWatcher(QDBusConnection& connection, QObject& watcher) {
        // The object is registered before the name is claimed, so it already answers by the time
        // the item sees the watcher appear.
        connection.registerObject("/StatusNotifierWatcher", &watcher,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                      QDBusConnection::ExportAllSignals);
        ASSERT_TRUE(connection.registerService(StatusNotifierItem::kWatcherService));
    }
    QList<bool> told() const { return hosts; }
    QVariant property(const char* name) {
        auto call = QDBusMessage::createMethodCall(item->serviceName(), StatusNotifierItem::kObjectPath,
                                                   "org.freedesktop.DBus.Properties", "Get");
        call << QString("org.kde.StatusNotifierItem") << QString(name);
        // The item answers on this thread: the call waits with the event loop running.
        QDBusReply<QDBusVariant> reply = host.call(call, QDBus::BlockWithGui);
        // A failed Get gives an invalid QVariant rather than an error.
        return reply.isValid() ? reply.value().variant() : QVariant();
    }
    QDBusMessage callMenu(const char* method, const QVariantList& arguments) {
        auto call = QDBusMessage::createMethodCall(item->serviceName(), StatusNotifierItem::kMenuPath,
                                                   "com.canonical.dbusmenu", method);
        call.setArguments(arguments);
        return host.call(call, QDBus::BlockWithGui);
    }

    PrivateBus bus;
    QDBusConnection host = bus.connect("host");
    // There are two watcher connections, so the second can claim the watcher name after the first
    // gives it up.
    QDBusConnection firstWatcher = bus.connect("watcher");
    QDBusConnection secondWatcher = bus.connect("watcher");
    std::unique_ptr<StatusNotifierItem> item;
    QList<bool> hosts;
};

}  // namespace

TEST_F(StatusNotifierItemTest, RegistersWithAWatcherThatComesLaterAndAgainWithOneThatReplacesIt) {
    makeItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hosts.size() == 1; }, 3000));
    EXPECT_EQ(told(), QList<bool>{false}) << "no watcher at start: the caller shows its item elsewhere";

    FakeWatcher first;
    startWatcher(firstWatcher, first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return item->isRegistered(); }, 3000));
    // The item registers by sending its object path, kObjectPath.
    EXPECT_EQ(first.registered, QStringList{StatusNotifierItem::kObjectPath});
    EXPECT_EQ(told(), (QList<bool>{false, true}));

    // The panel restarts: its watcher goes, a new one comes and knows nothing of the item.
    firstWatcher.unregisterService(StatusNotifierItem::kWatcherService);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !item->isRegistered(); }, 3000));
    FakeWatcher second;
    startWatcher(secondWatcher, second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return item->isRegistered(); }, 3000));
    EXPECT_EQ(second.registered, QStringList{StatusNotifierItem::kObjectPath});
    // The old watcher's count stays at one, so re-registration went only to the new owner.
    EXPECT_EQ(first.registered.size(), 1) << "the old watcher is not asked again";
    EXPECT_EQ(told(), (QList<bool>{false, true, false, true}));
}

TEST_F(StatusNotifierItemTest, AWatcherAtStartGetsTheItemAtOnce) {
    FakeWatcher watcher;
    startWatcher(firstWatcher, watcher);
    makeItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hosts.size() == 1; }, 3000));
    // The first report is already true, with no false before it.
    EXPECT_EQ(told(), QList<bool>{true}) << "never a fallback first";
    EXPECT_EQ(watcher.registered, QStringList{StatusNotifierItem::kObjectPath});
}

TEST_F(StatusNotifierItemTest, AWatcherThatShowsNothingIsNoHostAndSaysWhy) {
    struct Case {
        const char* name;
        UnhelpfulWatcher::Way way;
        const char* why;
    };
    const Case cases[] = {
        {"refuses the item", UnhelpfulWatcher::Way::refuses, "refused it: Impossible to register"},
        {"has no host", UnhelpfulWatcher::Way::hasNoHost, "has no host to show it"},
        {"never answers", UnhelpfulWatcher::Way::neverAnswers, "did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnhelpfulWatcher watcher(c.way);
        // Each case gets its own connection, named after the case, for its watcher.
        QDBusConnection connection = bus.connect(c.name);
        startWatcher(connection, watcher);
        hosts.clear();
        makeItem();
        // The wait is lengthened by kAnswerMilliseconds because the never-answering watcher must
        // first run out the item's answer timeout.
        ASSERT_TRUE(testsupport::waitUntil([&] { return hosts.size() == 1; }, StatusNotifierItem::kAnswerMilliseconds + 3000));
        EXPECT_EQ(told(), QList<bool>{false});
        // The watcher is present but not a host, and the refusal text says why.
        EXPECT_TRUE(item->isWatcherPresent());
        EXPECT_TRUE(item->refusal().contains(c.why)) << item->refusal().toStdString();
        // The item is destroyed and the watcher name and object are released, so the next case can
        // claim them again.
        item.reset();
        connection.unregisterService(StatusNotifierItem::kWatcherService);
        connection.unregisterObject("/StatusNotifierWatcher");
    }
}

TEST_F(StatusNotifierItemTest, AHostThatComesToTheWatcherGetsTheItem) {
    UnhelpfulWatcher watcher(UnhelpfulWatcher::Way::hasNoHost);
    startWatcher(firstWatcher, watcher);
    makeItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hosts.size() == 1; }, 3000));
    ASSERT_EQ(told(), QList<bool>{false});

    // Announces a host through the watcher's signal, after which the item registers again.
    watcher.hostComes();
    ASSERT_TRUE(testsupport::waitUntil([&] { return item->isRegistered(); }, 3000));
    EXPECT_EQ(told(), (QList<bool>{false, true}));
    // One registration at start and one after the host signal.
    EXPECT_EQ(watcher.registrations, 2) << "registered again for the new host";
    EXPECT_TRUE(item->refusal().isEmpty());
}

TEST_F(StatusNotifierItemTest, TheMenuAHostReadsIsThereAndEmpty) {
    makeItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hosts.size() == 1; }, 3000));
    // The Menu property points at kMenuPath, which is where the dbusmenu calls below go.
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(property("Menu")).path(), StatusNotifierItem::kMenuPath);

    // GetLayout(parent, depth, properties) -> (revision, (id, properties, children)).
    const QDBusMessage layout = callMenu("GetLayout", {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    ASSERT_EQ(layout.arguments().size(), 2);
    // The second reply argument is the root layout as a (ia{sv}av) structure.
    const auto root = qvariant_cast<QDBusArgument>(layout.arguments().at(1));
    int id = -1;
    QVariantMap properties;
    root.beginStructure();
    root >> id >> properties;
    root.beginArray();
    EXPECT_TRUE(root.atEnd()) << "the root has no children";
    root.endArray();
    root.endStructure();
    EXPECT_EQ(id, 0);
    EXPECT_EQ(properties.value("children-display").toString(), "submenu");

    // Asking for the layout under a parent that does not exist gives an error reply.
    EXPECT_EQ(callMenu("GetLayout", {7, -1, QStringList()}).type(), QDBusMessage::ErrorMessage) << "no item 7";
    const QDBusMessage shown = callMenu("AboutToShow", {0});
    ASSERT_EQ(shown.type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(shown.arguments().value(0).toBool()) << "nothing to update before it shows";
}

TEST_F(StatusNotifierItemTest, WhatAHostReadsAndCalls) {
    makeItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hosts.size() == 1; }, 3000));
    EXPECT_EQ(property("IconName").toString(), "icon-symbolic");
    EXPECT_EQ(property("IconThemePath").toString(), "/themes");
    EXPECT_EQ(property("Id").toString(), "id");
    EXPECT_EQ(property("Status").toString(), "Active");
    EXPECT_EQ(property("ItemIsMenu").toBool(), false);
    // a(iiay): ARGB in network byte order, alpha first.
    const auto pixmaps = qvariant_cast<QDBusArgument>(property("IconPixmap"));
    pixmaps.beginArray();
    ASSERT_FALSE(pixmaps.atEnd());
    int width = 0, height = 0;
    QByteArray bytes;
    pixmaps.beginStructure();
    pixmaps >> width >> height >> bytes;
    pixmaps.endStructure();
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    // From the icon above: the first pixel is alpha ff then 11 22 33, and the second is all zero.
    EXPECT_EQ(bytes, QByteArray::fromHex("ff11223300000000"));

    QList<QPoint> activated;
    QObject::connect(item.get(), &StatusNotifierItem::activated, [&](QPoint at) { activated << at; });
    auto call = QDBusMessage::createMethodCall(item->serviceName(), StatusNotifierItem::kObjectPath,
                                               "org.kde.StatusNotifierItem", "Activate");
    // Activate carries x and y, and the item must emit activated with exactly that point.
    call << 1400 << 760;
    host.call(call, QDBus::BlockWithGui);
    ASSERT_TRUE(testsupport::waitUntil([&] { return activated.size() == 1; }, 3000));
    EXPECT_EQ(activated.value(0), QPoint(1400, 760));
}

#include "StatusNotifierItem_test.moc"
