#include "platform/dbus/StatusNotifierItem.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QtEndian>
#include <unistd.h>

namespace {

// One image of the protocol: width, height, ARGB32 pixels in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString description;
};

SniPixmaps pixmapsOf(const QImage& image) {
    if (image.isNull()) return {};
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{argb.width(), argb.height(), {}};
    pixmap.bytes.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) *out++ = qToBigEndian(line[x]);
    }
    return {pixmap};
}

}  // namespace

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.description;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.description;
    argument.endStructure();
    return argument;
}

// The interface as hosts read it. No menu: the item has none, and a click shows the popover.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item), item_(item), pixmaps_(pixmapsOf(item->appearance().iconPixmap)) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return item_->appearance().id; }
    QString title() const { return item_->appearance().title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return item_->appearance().iconName; }
    QString iconThemePath() const { return item_->appearance().iconThemePath; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    QString empty() const { return {}; }
    SniPixmaps noPixmaps() const { return {}; }
    // No tooltip: an empty one is how the protocol says so.
    SniToolTip toolTip() const { return {}; }
    bool itemIsMenu() const { return false; }

public slots:
    void Activate(int x, int y) { emit item_->activated(QPoint(x, y)); }
    // Only the primary click does something, as on the other trays.
    void SecondaryActivate(int, int) {}
    void ContextMenu(int, int) {}
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* item_;
    SniPixmaps pixmaps_;
};

const QString StatusNotifierItem::kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::kObjectPath = QStringLiteral("/StatusNotifierItem");

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, Appearance appearance)
    : bus_(std::move(bus)),
      appearance_(std::move(appearance)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())) {
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!bus_.isConnected()) return;
    bus_.unregisterObject(kObjectPath);
    // Given back without waiting: the watcher drops the item when the name goes.
    if (nameOwned_) {
        auto release = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
        release << serviceName_;
        bus_.send(release);
    }
}

void StatusNotifierItem::start() {
    if (watcher_ || !bus_.isConnected()) {
        if (!bus_.isConnected()) setRegistered(false);
        return;
    }
    bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
    watcher_ = new QDBusServiceWatcher(kWatcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });

    // The name first (a host reads the item under it), then whether a watcher is there.
    auto request = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << serviceName_ << 4u;  // DBUS_NAME_FLAG_DO_NOT_QUEUE
    auto* requested = new QDBusPendingCallWatcher(bus_.asyncCall(request), this);
    connect(requested, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        QDBusPendingReply<uint> reply = *call;
        nameOwned_ = !reply.isError() && reply.value() == 1u;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
        auto ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        ask << kWatcherService;
        auto* asked = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
        connect(asked, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            QDBusPendingReply<bool> has = *answer;
            // A watcher that appeared meanwhile was seen by the service watcher already.
            if (watcherPresent_) return;
            if (!has.isError() && has.value()) {
                watcherPresent_ = true;
                registerWithWatcher();
            } else {
                setRegistered(false);
            }
        });
    });
}

void StatusNotifierItem::watcherOwnerChanged(const QString& newOwner) {
    watcherPresent_ = !newOwner.isEmpty();
    ++attempt_;
    if (!watcherPresent_) {
        setRegistered(false);
        return;
    }
    // A new owner is a new watcher that knows nothing of the item yet; until it answers,
    // the item counts as it did, so a watcher replaced in one step brings no fallback.
    registerWithWatcher();
}

void StatusNotifierItem::registerWithWatcher() {
    auto call = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
                                               QStringLiteral("RegisterStatusNotifierItem"));
    // Without the name the watcher is told the path: it takes this connection's unique name.
    call << (nameOwned_ ? serviceName_ : kObjectPath);
    const auto attempt = ++attempt_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        if (attempt != attempt_) return;
        setRegistered(!answer->isError());
    });
}

void StatusNotifierItem::setRegistered(bool registered) {
    if (told_ && registered == registered_) return;
    told_ = true;
    registered_ = registered;
    emit hostChanged(registered);
}

#include "StatusNotifierItem.moc"
