#include "platform/gnome/GnomeShellWorkspace.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <cstdlib>

#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/CompositorApplication.h"

namespace {

const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kPath = QStringLiteral("/com/orvelin/RurovodMenu/FrontApplication");
const QString kInterface = QStringLiteral("com.orvelin.RurovodMenu.FrontApplication");
// Application ids are desktop-file names; anything longer is no id.
constexpr qsizetype kMaxAppId = 255;
constexpr std::size_t kMaxWindows = 1000;
// The shell's extension states: enabled ("active" since GNOME 46), and those in which it
// does not run (disabled, error, out of date, uninstalled). The others are on the way.
constexpr int kExtensionEnabled = 1;
bool isStopped(int state) { return state == 2 || state == 3 || state == 4 || state == 99; }

bool isGnomeWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!((type && std::string(type) == "wayland") || (wayland && *wayland))) return false;
    // XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktops) return false;
    for (const auto& desktop : QString::fromLocal8Bit(desktops).split(QLatin1Char(':')))
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

GnomeShellWorkspace::GnomeShellWorkspace(QDBusConnection session) : session_(std::move(session)) {
    if (!isGnomeWaylandSession() || !session_.isConnected()) return;
    // Any sender: each message is checked against the shell's owner, which the bus is
    // asked for without waiting and which the watcher follows from then on.
    session_.connect(QString(), kPath, kInterface, QStringLiteral("FocusChanged"), this,
                     SLOT(focusChanged(QDBusMessage)));
    session_.connect(QString(), QStringLiteral("/org/gnome/Shell"), QStringLiteral("org.gnome.Shell.Extensions"),
                     QStringLiteral("ExtensionStateChanged"), this, SLOT(extensionStateChanged(QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(kShell, session_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &GnomeShellWorkspace::shellOwnerChanged);
    supported_ = true;
    askOwner();
}

GnomeShellWorkspace::~GnomeShellWorkspace() = default;

std::shared_ptr<GnomeShellWorkspace> GnomeShellWorkspace::shared() {
    static auto workspace = std::make_shared<GnomeShellWorkspace>();
    return workspace;
}

void GnomeShellWorkspace::askOwner() {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"))
                << kShell;
    auto* pending = new QDBusPendingCallWatcher(session_.asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* watcher) {
        watcher->deleteLater();
        QDBusPendingReply<QString> reply = *watcher;
        // The watcher may have seen a newer owner while the answer was on its way.
        if (reply.isError() || !shellOwner_.isEmpty()) {
            if (reply.isError() && shellOwner_.isEmpty()) lost();
            return;
        }
        shellOwner_ = reply.value();
        askCurrent();
    });
}

void GnomeShellWorkspace::shellOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    shellOwner_ = newOwner;
    forget();
    if (!newOwner.isEmpty()) askCurrent();
}

void GnomeShellWorkspace::askCurrent() {
    // Sent to the owner's unique name, so that only it can answer.
    auto call = QDBusMessage::createMethodCall(shellOwner_, kPath, kInterface, QStringLiteral("Current"));
    auto* pending = new QDBusPendingCallWatcher(session_.asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, askedOwner = shellOwner_](QDBusPendingCallWatcher* watcher) { currentAnswered(watcher, askedOwner); });
}

void GnomeShellWorkspace::currentAnswered(QDBusPendingCallWatcher* watcher, const QString& askedOwner) {
    watcher->deleteLater();
    QDBusPendingReply<uint, QString> reply = *watcher;
    // An answer of an owner that has gone since is stale. Qt 6.8 leaves a reply's sender
    // empty, so the owner asked is what counts; a sender that is given must be that owner.
    if (askedOwner != shellOwner_) return;
    const QString sender = reply.reply().service();
    if (!sender.isEmpty() && sender != askedOwner) return;
    if (reply.isError()) return lost();
    missing_ = false;
    report(reply.argumentAt<0>(), reply.argumentAt<1>());
}

bool GnomeShellWorkspace::fromShell(const QDBusMessage& message) const {
    return !shellOwner_.isEmpty() && message.service() == shellOwner_;
}

void GnomeShellWorkspace::focusChanged(const QDBusMessage& message) {
    if (!fromShell(message) || message.signature() != QLatin1String("us")) return;
    missing_ = false;
    report(message.arguments().at(0).toUInt(), message.arguments().at(1).toString());
}

void GnomeShellWorkspace::extensionStateChanged(const QDBusMessage& message) {
    if (!fromShell(message) || message.signature() != QLatin1String("sa{sv}")) return;
    if (message.arguments().at(0).toString() != QLatin1String(kExtensionUuid)) return;
    const QVariant& raw = message.arguments().at(1);
    QVariantMap state = raw.metaType() == QMetaType::fromType<QDBusArgument>() ? qdbus_cast<QVariantMap>(raw) : raw.toMap();
    bool valid = false;
    int value = static_cast<int>(state.value(QStringLiteral("state")).toDouble(&valid));
    if (!valid) return;
    if (value == kExtensionEnabled) {
        askCurrent();
    } else if (isStopped(value)) {
        lost();
    }
}

void GnomeShellWorkspace::forget() {
    // Whatever comes to the front from now on is not known: the open span ends here and
    // the one after it belongs to an application without executable, which is never
    // recorded.
    if (lastPid_) subject_.send(ApplicationLookup::known(RunningApplication{}));
    lastPid_.reset();
}

void GnomeShellWorkspace::lost() {
    forget();
    if (missing_) return;
    missing_ = true;
    emit extensionMissing();
}

void GnomeShellWorkspace::report(std::uint32_t pid, const QString& appId) {
    // Nothing focused (the overview, an empty workspace): as on X11's desktop, no
    // application was activated and the one before keeps its span.
    if (pid == 0) return;
    if (lastPid_ == pid) return;
    lastPid_ = pid;
    std::string id = appId.size() > kMaxAppId ? std::string() : appId.toStdString();
    // The files are read on the lookup thread; the activation is reported now.
    subject_.send(ApplicationLookup::start([entries = entries_, pid, id, theme = currentIconTheme()] {
        return compositorApplication(pid, id, *entries, theme);
    }));
}

std::optional<std::vector<std::uint32_t>> GnomeShellWorkspace::shownWindowProcesses() const {
    if (!supported_) return std::nullopt;
    auto call = QDBusMessage::createMethodCall(kShell, kPath, kInterface, QStringLiteral("Windows"));
    QDBusReply<QList<uint>> reply = session_.call(call, QDBus::Block, 1000);
    if (!reply.isValid()) return std::nullopt;
    std::vector<std::uint32_t> processes;
    for (uint pid : reply.value()) {
        if (processes.size() >= kMaxWindows) break;
        processes.push_back(pid);
    }
    return processes;
}
