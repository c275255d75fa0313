#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

class QDBusServiceWatcher;
class StatusNotifierMenu;
class QDBusPendingCallWatcher;

// The program's own item of the status-notifier protocol (org.kde.StatusNotifierItem),
// exported on the session bus and registered with org.kde.StatusNotifierWatcher
// whenever a watcher owns its name: at start, when one appears later (a panel started
// after the program) and again when it is replaced (a panel restarted). Every bus call
// is asynchronous. hostChanged tells whether a watcher has the item and a host to show
// it, first once the start-up questions are answered and then at each change; while it
// has not, the caller shows its item elsewhere.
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
    // Why a watcher that is there does not have the item: it refused it, did not answer,
    // or has no host; empty otherwise.
    QString refusal() const { return refusal_; }
    QString serviceName() const { return serviceName_; }
    const Appearance& appearance() const { return appearance_; }

    static const QString kWatcherService;
    static const QString kObjectPath;
    static const QString kMenuPath;
    // How long the watcher may take to answer before it counts as showing nothing.
    static constexpr int kAnswerMilliseconds = 5000;

signals:
    void hostChanged(bool registered);
    // Activate(x, y): the host's screen coordinates, which it may leave at 0, 0.
    void activated(QPoint position);

private slots:
    void hostRegistered();

private:
    friend class StatusNotifierItemAdaptor;
    void watcherOwnerChanged(const QString& newOwner);
    void registerWithWatcher();
    void askForHost(quint64 attempt);
    void refuse(const QString& why);
    void setRegistered(bool registered);

    QDBusConnection bus_;
    Appearance appearance_;
    QString serviceName_;
    StatusNotifierMenu* menu_ = nullptr;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool nameOwned_ = false;
    bool watcherPresent_ = false;
    bool registered_ = false;
    QString refusal_;
    bool told_ = false;  // hostChanged was sent at least once
    quint64 attempt_ = 0;  // the registration in flight; a newer watcher makes it stale
};
