#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/x11/IInputMonitor.h"

class QDBusPendingCallWatcher;

// User input under GNOME Shell, which shows no program the input of others: Mutter's idle
// monitor on the session bus (org.gnome.Mutter.IdleMonitor), which counts input of any
// kind, with a watch for a short pause and one for the return of the user. Its edges
// stand for inputs, as with the Wayland idle protocol: "active again" is an input now,
// "idle" an input one pause ago, and while the user stays active a handler call every
// minute keeps the last input within a minute. Only the monitor's owner is listened to;
// nothing is waited for. Handlers run on the main thread.
class GnomeIdleMonitor : public QObject, public IInputMonitor {
    Q_OBJECT
public:
    explicit GnomeIdleMonitor(QDBusConnection session = QDBusConnection::sessionBus());

    std::optional<Handle> addGlobalMonitor(std::function<void()> handler) override;
    void removeMonitor(Handle handle) override;

    static std::shared_ptr<IInputMonitor> shared();

private slots:
    void watchFired(uint id);

private:
    bool open();
    void addWatch(const QString& method, const QVariantList& arguments, uint* id);
    void notify();

    QDBusConnection session_;
    bool opened_ = false;
    uint idleWatch_ = 0;
    uint activeWatch_ = 0;
    QTimer activeTicks_;
    std::map<Handle, std::function<void()>> handlers_;
    Handle nextHandle_ = 1;
};
