#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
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
    void RegisterStatusNotifierItem(const QString& service) { registered << service; }

public:
    QStringList registered;
};

class StatusNotifierItemTest : public ::testing::Test {
protected:
    void TearDown() override { item.reset(); }
    void makeItem() {
        QImage pixmap(2, 1, QImage::Format_ARGB32);
        pixmap.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0xFF));
        pixmap.setPixel(1, 0, qRgba(0, 0, 0, 0));
        item = std::make_unique<StatusNotifierItem>(
            bus.connect("item"), StatusNotifierItem::Appearance{"id", "Title", "icon-symbolic", "/themes", pixmap});
        QObject::connect(item.get(), &StatusNotifierItem::hostChanged, [this](bool registered) { hosts << registered; });
        item->start();
    }
    // Starts a watcher on the connection, which then owns the watcher's name.
    static void startWatcher(QDBusConnection& connection, FakeWatcher& watcher) {
        connection.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllSlots);
        ASSERT_TRUE(connection.registerService(StatusNotifierItem::kWatcherService));
    }
    QList<bool> told() const { return hosts; }
    QVariant property(const char* name) {
        auto call = QDBusMessage::createMethodCall(item->serviceName(), StatusNotifierItem::kObjectPath,
                                                   "org.freedesktop.DBus.Properties", "Get");
        call << QString("org.kde.StatusNotifierItem") << QString(name);
        // The item answers on this thread: the call waits with the event loop running.
        QDBusReply<QDBusVariant> reply = host.call(call, QDBus::BlockWithGui);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }

    PrivateBus bus;
    QDBusConnection host = bus.connect("host");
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
    EXPECT_EQ(first.registered, QStringList{item->serviceName()});
    EXPECT_EQ(told(), (QList<bool>{false, true}));

    // The panel restarts: its watcher goes, a new one comes and knows nothing of the item.
    firstWatcher.unregisterService(StatusNotifierItem::kWatcherService);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !item->isRegistered(); }, 3000));
    FakeWatcher second;
    startWatcher(secondWatcher, second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return item->isRegistered(); }, 3000));
    EXPECT_EQ(second.registered, QStringList{item->serviceName()});
    EXPECT_EQ(first.registered.size(), 1) << "the old watcher is not asked again";
    EXPECT_EQ(told(), (QList<bool>{false, true, false, true}));
}

TEST_F(StatusNotifierItemTest, AWatcherAtStartGetsTheItemAtOnce) {
    FakeWatcher watcher;
    startWatcher(firstWatcher, watcher);
    makeItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return hosts.size() == 1; }, 3000));
    EXPECT_EQ(told(), QList<bool>{true}) << "never a fallback first";
    EXPECT_EQ(watcher.registered, QStringList{item->serviceName()});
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
    EXPECT_EQ(bytes, QByteArray::fromHex("ff11223300000000"));

    QList<QPoint> activated;
    QObject::connect(item.get(), &StatusNotifierItem::activated, [&](QPoint at) { activated << at; });
    auto call = QDBusMessage::createMethodCall(item->serviceName(), StatusNotifierItem::kObjectPath,
                                               "org.kde.StatusNotifierItem", "Activate");
    call << 1400 << 760;
    host.call(call, QDBus::BlockWithGui);
    ASSERT_TRUE(testsupport::waitUntil([&] { return activated.size() == 1; }, 3000));
    EXPECT_EQ(activated.value(0), QPoint(1400, 760));
}

#include "StatusNotifierItem_test.moc"
