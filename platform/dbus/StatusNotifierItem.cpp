/*
 * Exports the program's status-notifier item and its menu on a D-Bus connection, and reports
 * through hostChanged whether a watcher with a host has it. StatusNotifierItem owns two exported
 * objects. One is an adaptor that answers the item interface's property reads and turns Activate
 * into the item's activated signal. The other is a menu object that only ever describes a
 * childless root. The structs and their QDBusArgument operators give the bus the wire layout of
 * pixmaps, tooltips and menu data, and the constructor registers them before start exports
 * anything. start claims the bus name, asks whether a watcher exists, registers with it and asks
 * whether it has a host; each path ends in setRegistered.
 */
#include "platform/dbus/StatusNotifierItem.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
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
    // Holds width * height * 4 bytes when built by pixmapsOf, one big-endian quint32 per pixel,
    // rows packed one after another.
    QByteArray bytes;
};
using SniPixmaps = QList<SniPixmap>;

// Marshalled as a structure in field order: icon name, pixmap list, title, description; a default
// one, all empty, is what toolTip sends.
struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString description;
};

// The menu's layout as com.canonical.dbusmenu gives it: an item, its properties, its
// children (each a variant holding a layout).
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    // operator>> stores whatever QVariant each wrapper carries without decoding it further, so
    // nested layouts stay as undecoded variants.
    QVariantList children;
};
// One entry of GetGroupProperties' answer: an item id and that item's property map.
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;
// One element of EventGroup's argument; only its id is read.
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

// Builds the one-entry list that IconPixmap sends, or an empty list for a null image. The image is
// converted to ARGB32 so each pixel is one quint32 in host order, then each pixel is swapped to
// big-endian. For example, a 2x3 image gives 2*3*4 = 24 bytes. Rows are read one at a time through
// constScanLine.
SniPixmaps pixmapsOf(const QImage& image) {
    if (image.isNull()) return {};
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{argb.width(), argb.height(), {}};
    // Cast to qsizetype before multiplying so width * height * 4 is computed in the wider type.
    pixmap.bytes.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) *out++ = qToBigEndian(line[x]);
    }
    return {pixmap};
}

}  // namespace

// Lets QVariant carry these structs; the constructor's qDBusRegisterMetaType calls tie each one to
// its operators below.
Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(MenuLayout)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuEvent)

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap) {
    // Field order is the wire order, (iiay), and must match operator>> exactly.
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
// (sa(iiay)ss): the pixmap list is written element by element through the SniPixmap operator.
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

// Children go out as an array of variants even when there are none; beginArray is given the
// QDBusVariant type so an empty list still gets the av signature.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuLayout& layout) {
    argument.beginStructure();
    argument << layout.id << layout.properties;
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QVariant& child : layout.children) argument << QDBusVariant(child);
    argument.endArray();
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuLayout& layout) {
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    argument.beginArray();
    // Cleared first so a layout reused as the target keeps no children from before.
    layout.children.clear();
    // Reads variants until the array ends; zero children leaves the list empty.
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        layout.children.append(child.variant());
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}
// (ia{sv}), read back by the matching operator>> in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}
// (isvu): id, event name, variant data, timestamp.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuEvent& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEvent& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// The item's menu (com.canonical.dbusmenu), which hosts read before they show an item:
// the GNOME Shell extension does not show one without it. It holds nothing but its root,
// so a host has no menu to open and a click on the item goes to Activate.
class StatusNotifierMenu : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    using QObject::QObject;

    // Every property is a constant, since nothing about the menu changes after export.
    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // Only the root, id 0, exists. For it the whole childless layout is returned, whatever depth
    // and property filter are asked for. Any other id gets an InvalidArgs reply, after which Qt
    // ignores the slot's return values. Either way the fixed revision is returned.
    uint GetLayout(int parentId, int, const QStringList&, MenuLayout& layout) {
        if (parentId == 0) layout = root();
        else unknownItem(parentId);
        return kRevision;
    }
    // An empty id list is treated like one naming the root. A list of other ids gets an empty
    // answer rather than an error.
    MenuItemPropertiesList GetGroupProperties(const QList<int>& ids, const QStringList&) {
        if (ids.isEmpty() || ids.contains(0)) return {{0, rootProperties()}};
        return {};
    }
    // Answers from the root's property map. For example, (0, "children-display") answers
    // "submenu". Any other id or name sends InvalidArgs, and the returned empty string is not
    // delivered.
    QDBusVariant GetProperty(int id, const QString& name) {
        const QVariantMap properties = rootProperties();
        if (id != 0 || !properties.contains(name)) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no property %1 of item %2").arg(name).arg(id));
            return QDBusVariant(QString());
        }
        return QDBusVariant(properties.value(name));
    }
    // Single events are accepted and ignored: the root has no items to act on.
    void Event(int, const QString&, const QDBusVariant&, uint) {}
    // Returns the ids that name no item, which is every id other than 0; events on the root itself
    // are ignored.
    QList<int> EventGroup(const MenuEvents& events) {
        QList<int> unknown;
        for (const MenuEvent& event : events)
            if (event.id != 0) unknown.append(event.id);
        return unknown;
    }
    // Returns false, so the host has no layout change to refetch; any id other than 0 also gets an
    // error reply.
    bool AboutToShow(int id) {
        if (id != 0) unknownItem(id);
        return false;
    }
    // Reports every id except 0 through idErrors and names no item as needing an update.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        for (int id : ids)
            if (id != 0) idErrors.append(id);
        return {};
    }

private:
    // The menu never changes, so it sends none of the interface's signals.
    static constexpr uint kRevision = 1;
    // The root's only property; GetLayout, GetGroupProperties and GetProperty all answer from this
    // one map, so they cannot disagree.
    static QVariantMap rootProperties() { return {{QStringLiteral("children-display"), QStringLiteral("submenu")}}; }
    static MenuLayout root() { return {0, rootProperties(), {}}; }
    // Only meaningful inside a slot called over D-Bus, where QDBusContext has a message to answer.
    void unknownItem(int id) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu item %1").arg(id));
    }
};

// The interface as hosts read it. The menu is empty: a click shows the popover.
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
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // Parented to the item, which is how registering the item with ExportAdaptors finds and
    // exports it. The pixmap is converted once here, so IconPixmap keeps the image the item was
    // built with.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item), item_(item), pixmaps_(pixmapsOf(item->appearance().iconPixmap)) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    // Id, title, icon name and theme path are read from the item's appearance at each property
    // read.
    QString id() const { return item_->appearance().id; }
    QString title() const { return item_->appearance().title; }
    // Always Active; the attention and overlay properties below are empty to match.
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return item_->appearance().iconName; }
    QString iconThemePath() const { return item_->appearance().iconThemePath; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    // Shared reader for the overlay and attention names, none of which the item uses.
    QString empty() const { return {}; }
    SniPixmaps noPixmaps() const { return {}; }
    // No tooltip: an empty one is how the protocol says so.
    SniToolTip toolTip() const { return {}; }
    // False, so the host sends a click to Activate rather than opening Menu.
    bool itemIsMenu() const { return false; }
    // Points hosts to the StatusNotifierMenu object that start registers at kMenuPath.
    QDBusObjectPath menu() const { return QDBusObjectPath(StatusNotifierItem::kMenuPath); }

public slots:
    // Emits on the item, so listeners connect to StatusNotifierItem and never see this adaptor;
    // coordinates pass through unchanged.
    void Activate(int x, int y) { emit item_->activated(QPoint(x, y)); }
    // Only the primary click does something, as on the other trays.
    void SecondaryActivate(int, int) {}
    // Context-menu and scroll requests are accepted and ignored.
    void ContextMenu(int, int) {}
    void Scroll(int, const QString&) {}

signals:
    // Declared so the exported interface lists them; this file never emits any of them.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // Not owned; the item is the adaptor's Qt parent, so it outlives the adaptor.
    StatusNotifierItem* item_;
    // Computed once by pixmapsOf in the constructor.
    SniPixmaps pixmaps_;
};

// Used both as the bus service and as the interface name in every call to the watcher.
const QString StatusNotifierItem::kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::kObjectPath = QStringLiteral("/StatusNotifierItem");
const QString StatusNotifierItem::kMenuPath = QStringLiteral("/MenuBar");

// The service name carries the process id so each running instance asks for a name of its own. For
// example, pid 4242 gives org.kde.StatusNotifierItem-4242-1.
StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, Appearance appearance)
    : bus_(std::move(bus)),
      appearance_(std::move(appearance)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())) {
    // Every type that the exported properties and slots use must be registered before start
    // exports them, or Qt cannot marshal them; each list type needs its own registration.
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    qDBusRegisterMetaType<MenuLayout>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<MenuItemPropertiesList>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<MenuEvents>();
    // The adaptor's pointer is not kept: export reaches it through the item's Qt children, and
    // deletion comes with the item.
    new StatusNotifierItemAdaptor(this);
    // Kept in menu_ because start registers it as a separate object at kMenuPath.
    menu_ = new StatusNotifierMenu(this);
}

StatusNotifierItem::~StatusNotifierItem() {
    // With the connection gone there is nothing to unregister or release.
    if (!bus_.isConnected()) return;
    bus_.unregisterObject(kObjectPath);
    bus_.unregisterObject(kMenuPath);
    // Given back without waiting: the watcher drops the item when the name goes.
    if (nameOwned_) {
        // ReleaseName is sent only if RequestName made this process the primary owner.
        auto release = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
        release << serviceName_;
        bus_.send(release);
    }
}

// Runs once; watcher_ marks a start already made. With no bus connection, nothing is exported, and
// setRegistered(false) gives the caller its first hostChanged.
void StatusNotifierItem::start() {
    if (watcher_ || !bus_.isConnected()) {
        if (!bus_.isConnected()) setRegistered(false);
        return;
    }
    // Only the adaptors are exported on the item path, so the item's own slots and signals stay
    // off the bus; the menu object exports its own slots and properties directly.
    bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
    bus_.registerObject(kMenuPath, menu_, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    // From here on, a watcher that appears, disappears or is replaced reaches watcherOwnerChanged.
    watcher_ = new QDBusServiceWatcher(kWatcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    // A host that comes to a watcher which had none: the item goes to it.
    bus_.connect(kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });

    // The name first (a host reads the item under it), then whether a watcher is there.
    auto request = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << serviceName_ << 4u;  // DBUS_NAME_FLAG_DO_NOT_QUEUE
    // Handled asynchronously; the call watcher is a child of the item and removes itself with
    // deleteLater once finished.
    auto* requested = new QDBusPendingCallWatcher(bus_.asyncCall(request), this);
    connect(requested, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        QDBusPendingReply<uint> reply = *call;
        // An error or any other reply leaves nameOwned_ false, so the destructor releases nothing.
        // Registration goes on either way, because the watcher is given the path rather than the
        // name.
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
            // A failed NameHasOwner call counts as no watcher.
            if (!has.isError() && has.value()) {
                watcherPresent_ = true;
                registerWithWatcher();
            } else {
                setRegistered(false);
            }
        });
    });
}

// Retries only when a watcher is known and the item is not registered, for example after
// askForHost found no host. An item already registered ignores the signal.
void StatusNotifierItem::hostRegistered() {
    if (watcherPresent_ && !registered_) registerWithWatcher();
}

void StatusNotifierItem::watcherOwnerChanged(const QString& newOwner) {
    // An empty new owner means the name has gone away.
    watcherPresent_ = !newOwner.isEmpty();
    // Bumping attempt_ makes every answer still pending from the old watcher fail its attempt
    // check and be dropped.
    refusal_.clear();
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
    // The path, from which every watcher takes this connection's unique name: GNOME Shell's
    // AppIndicator extension, given the well-known name, follows that name's owner as well
    // and, when the owner's first report comes after it has read the item, forgets the
    // item's Id and Menu and drops the item.
    call << kObjectPath;
    // Each call takes a new number, and the callbacks compare it with attempt_, so only the latest
    // registration can change state. For example, suppose call 3 is in flight when the watcher is
    // replaced: attempt_ becomes 4, call 5 is sent, and the reply to 3 is ignored.
    const auto attempt = ++attempt_;
    // Bounded by kAnswerMilliseconds, so a watcher that hangs ends in the "did not answer"
    // refusal.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerMilliseconds), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        if (attempt != attempt_) return;
        if (answer->isError()) {
            const QDBusError error = answer->error();
            // Timeouts and missing replies share one message; other errors carry the watcher's
            // message cut to 200 characters.
            refuse(error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout
                       ? QStringLiteral("the status-notifier watcher did not answer")
                       : QStringLiteral("the status-notifier watcher refused it: %1").arg(error.message().left(200)));
            return;
        }
        // A successful registration is not enough to count as shown; the host question decides,
        // under the same attempt number.
        askForHost(attempt);
    });
}

// A watcher without a host takes the item and shows it nowhere (a watcher of a desktop
// whose panel is not running).
void StatusNotifierItem::askForHost(quint64 attempt) {
    // Reads the watcher's IsStatusNotifierHostRegistered property through the standard Properties
    // interface.
    auto get = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get, kAnswerMilliseconds), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        if (attempt != attempt_) return;
        QDBusPendingReply<QDBusVariant> reply = *answer;
        // A watcher that does not tell is taken at its word that it has the item.
        if (!reply.isError() && reply.value().variant().typeId() == QMetaType::Bool && !reply.value().variant().toBool()) {
            refuse(QStringLiteral("the status-notifier watcher has no host to show it"));
            return;
        }
        // A success clears any earlier refusal, such as one from a watcher that had no host until
        // hostRegistered retried.
        refusal_.clear();
        setRegistered(true);
    });
}

// The reason is stored before the signal, so a hostChanged(false) handler already sees it through
// refusal().
void StatusNotifierItem::refuse(const QString& why) {
    refusal_ = why;
    setRegistered(false);
}

// Emits only on a change, except the first call. That call always emits, so the caller hears the
// start-up outcome even when it is false, which equals the initial registered_.
void StatusNotifierItem::setRegistered(bool registered) {
    if (told_ && registered == registered_) return;
    told_ = true;
    registered_ = registered;
    emit hostChanged(registered);
}

#include "StatusNotifierItem.moc"
