#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

class QDBusServiceWatcher;
class QDBusPendingCallWatcher;

// The program's own item of the status-notifier protocol (org.kde.StatusNotifierItem),
// exported on the session bus and registered with org.kde.StatusNotifierWatcher
// whenever a watcher owns its name: at start, when one appears later (a panel started
// after the program) and again when it is replaced (a panel restarted). Every bus call
// is asynchronous. hostChanged tells whether a watcher has the item, first once the
// start-up questions are answered and then at each change; while it has not, the
// caller shows its item elsewhere.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    struct Appearance {
        QString id;
        QString title;
        QString iconName;       // looked up by the host, in iconThemePath first
        QString iconThemePath;  // the folder that holds "hicolor"
        QImage iconPixmap;      // for hosts that find no icon by name
    };

    StatusNotifierItem(QDBusConnection bus, Appearance appearance);
    ~StatusNotifierItem() override;

    // Exports the item and starts following the watcher.
    void start();
    bool isRegistered() const { return registered_; }
    bool isWatcherPresent() const { return watcherPresent_; }
    QString serviceName() const { return serviceName_; }
    const Appearance& appearance() const { return appearance_; }

    static const QString kWatcherService;
    static const QString kObjectPath;

signals:
    void hostChanged(bool registered);
    // Activate(x, y): the host's screen coordinates, which it may leave at 0, 0.
    void activated(QPoint position);

private:
    friend class StatusNotifierItemAdaptor;
    void watcherOwnerChanged(const QString& newOwner);
    void registerWithWatcher();
    void setRegistered(bool registered);

    QDBusConnection bus_;
    Appearance appearance_;
    QString serviceName_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool nameOwned_ = false;
    bool watcherPresent_ = false;
    bool registered_ = false;
    bool told_ = false;  // hostChanged was sent at least once
    quint64 attempt_ = 0;  // the registration in flight; a newer watcher makes it stale
};
