#include "platform/gnome/GnomeIdleMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
// Short enough that the time an idle period is counted short by stays negligible; long
// enough that typing does not make a pair of signals per key.
constexpr qulonglong kPauseMilliseconds = 1000;
constexpr int kActiveTickMilliseconds = 60 * 1000;

}  // namespace

GnomeIdleMonitor::GnomeIdleMonitor(QDBusConnection session) : session_(std::move(session)) {
    activeTicks_.setInterval(kActiveTickMilliseconds);
    connect(&activeTicks_, &QTimer::timeout, this, [this] { notify(); });
}

std::shared_ptr<IInputMonitor> GnomeIdleMonitor::shared() {
    static auto monitor = std::make_shared<GnomeIdleMonitor>();
    return monitor;
}

bool GnomeIdleMonitor::open() {
    if (opened_) return true;
    if (!session_.isConnected()) return false;
    // By the service's name: the bus library follows its owner and drops the signal of
    // any other connection.
    session_.connect(kService, kPath, kService, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    addWatch(QStringLiteral("AddIdleWatch"), {QVariant::fromValue(kPauseMilliseconds)}, &idleWatch_);
    addWatch(QStringLiteral("AddUserActiveWatch"), {}, &activeWatch_);
    // Until the first pause the user may be active without any edge.
    activeTicks_.start();
    opened_ = true;
    return true;
}

void GnomeIdleMonitor::addWatch(const QString& method, const QVariantList& arguments, uint* id) {
    auto call = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    call.setArguments(arguments);
    auto* pending = new QDBusPendingCallWatcher(session_.asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [id](QDBusPendingCallWatcher* watcher) {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        if (!reply.isError()) *id = reply.value();
    });
}

std::optional<IInputMonitor::Handle> GnomeIdleMonitor::addGlobalMonitor(std::function<void()> handler) {
    if (!open()) return std::nullopt;
    Handle handle = nextHandle_++;
    handlers_[handle] = std::move(handler);
    return handle;
}

void GnomeIdleMonitor::removeMonitor(Handle handle) { handlers_.erase(handle); }

void GnomeIdleMonitor::watchFired(uint id) {
    if (id == 0) return;
    if (id == idleWatch_) {
        activeTicks_.stop();
        notify();
        // A user-active watch fires once: one for each return of the user.
        addWatch(QStringLiteral("AddUserActiveWatch"), {}, &activeWatch_);
    } else if (id == activeWatch_) {
        activeWatch_ = 0;
        notify();
        activeTicks_.start();
    }
}

void GnomeIdleMonitor::notify() {
    auto copy = handlers_;
    for (auto& [handle, handler] : copy) handler();
}
