#pragma once

#include <QDBusConnection>
#include <QObject>
#include <memory>

#include "platform/combine/PassthroughSubject.h"
#include "platform/dbus/IScreenLockNotifier.h"

class QDBusPendingCallWatcher;

// Screen lock and unlock of the session: ActiveChanged of the session bus's screen
// savers (org.freedesktop.ScreenSaver, org.gnome.ScreenSaver) and Lock / Unlock of this
// process's logind session on the system bus. A lock reported by both counts once.
class DBusScreenLockNotifier : public QObject, public IScreenLockNotifier {
    Q_OBJECT
public:
    DBusScreenLockNotifier();
    DBusScreenLockNotifier(QDBusConnection session, QDBusConnection system);

    combine::Publisher<ScreenLockNotification> screenIsLocked() override { return locked_.eraseToAnyPublisher(); }
    combine::Publisher<ScreenLockNotification> screenIsUnlocked() override { return unlocked_.eraseToAnyPublisher(); }

    static std::shared_ptr<IScreenLockNotifier> shared();

private slots:
    void screenSaverActiveChanged(bool active);
    void sessionLocked();
    void sessionUnlocked();
    void sessionFound(QDBusPendingCallWatcher* watcher);

private:
    void lock();
    void unlock();

    QDBusConnection session_;
    QDBusConnection system_;
    bool isLocked_ = false;
    combine::PassthroughSubject<ScreenLockNotification> locked_;
    combine::PassthroughSubject<ScreenLockNotification> unlocked_;
};
