#include "platform/dbus/DBusScreenLockNotifier.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <unistd.h>

namespace {

const char* const kLogin1 = "org.freedesktop.login1";

}  // namespace

DBusScreenLockNotifier::DBusScreenLockNotifier()
    : DBusScreenLockNotifier(QDBusConnection::sessionBus(), QDBusConnection::systemBus()) {}

DBusScreenLockNotifier::DBusScreenLockNotifier(QDBusConnection session, QDBusConnection system)
    : session_(std::move(session)), system_(std::move(system)) {
    if (session_.isConnected()) {
        // Any sender and any path: desktops publish the interface at different paths.
        for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            session_.connect(QString(), QString(), QString::fromLatin1(interface), QStringLiteral("ActiveChanged"), this,
                             SLOT(screenSaverActiveChanged(bool)));
    }
    if (system_.isConnected()) {
        // The session's object path; asked without waiting, so start-up never blocks.
        auto call = QDBusMessage::createMethodCall(QString::fromLatin1(kLogin1), QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("GetSessionByPID"));
        call << static_cast<uint>(::getpid());
        auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusScreenLockNotifier::sessionFound);
    }
}

std::shared_ptr<IScreenLockNotifier> DBusScreenLockNotifier::shared() {
    static auto notifier = std::make_shared<DBusScreenLockNotifier>();
    return notifier;
}

void DBusScreenLockNotifier::sessionFound(QDBusPendingCallWatcher* watcher) {
    QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    watcher->deleteLater();
    if (reply.isError()) return;
    QString path = reply.value().path();
    system_.connect(QString::fromLatin1(kLogin1), path, QStringLiteral("org.freedesktop.login1.Session"),
                    QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    system_.connect(QString::fromLatin1(kLogin1), path, QStringLiteral("org.freedesktop.login1.Session"),
                    QStringLiteral("Unlock"), this, SLOT(sessionUnlocked()));
}

void DBusScreenLockNotifier::screenSaverActiveChanged(bool active) {
    if (active) lock();
    else unlock();
}

void DBusScreenLockNotifier::sessionLocked() { lock(); }

void DBusScreenLockNotifier::sessionUnlocked() { unlock(); }

void DBusScreenLockNotifier::lock() {
    // A second report of the same lock would close a span of a few milliseconds.
    if (isLocked_) return;
    isLocked_ = true;
    locked_.send({});
}

void DBusScreenLockNotifier::unlock() {
    isLocked_ = false;
    unlocked_.send({});
}
