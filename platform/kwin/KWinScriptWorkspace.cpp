#include "platform/kwin/KWinScriptWorkspace.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <cstdlib>

#include "platform/procfs/ProcessExecutable.h"
#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/CompositorApplication.h"

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/KWinWorkspace");
const QString kInterface = QStringLiteral("com.orvelin.RurovodMenu.KWinWorkspace");
const QString kPluginName = QStringLiteral("orvelin-front-application");
constexpr qsizetype kMaxListText = 64 * 1024;
constexpr qsizetype kMaxWindows = 1000;

// Plasma 5 and 6 name the same signals and lists differently; the script takes either.
// The window list holds one "pid<TAB>minimised" line per normal window.
const char* kScript = R"JS(
var service = "%1", path = "%2", iface = "%3";
function stacking() { return workspace.windowList ? workspace.windowList() : workspace.clientList(); }
function reportWindows() {
    var all = stacking(), lines = [];
    for (var i = 0; i < all.length; ++i) {
        if (all[i] && all[i].normalWindow) lines.push(all[i].pid + "\t" + (all[i].minimized ? 1 : 0));
    }
    callDBus(service, path, iface, "windowsChanged", lines.join("\n"));
}
function watch(w) { if (w && w.minimizedChanged) w.minimizedChanged.connect(reportWindows); }
function activated(w) {
    if (w) callDBus(service, path, iface, "windowActivated", w.pid, String(w.resourceClass), String(w.desktopFileName || ""));
    reportWindows();
}
(workspace.windowActivated || workspace.clientActivated).connect(activated);
(workspace.windowAdded || workspace.clientAdded).connect(function (w) { watch(w); reportWindows(); });
(workspace.windowRemoved || workspace.clientRemoved).connect(reportWindows);
stacking().forEach(watch);
activated(workspace.activeWindow || workspace.activeClient);
)JS";

QDBusMessage scriptingCall(const QString& method) {
    return QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), method);
}

bool isWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (type && std::string(type) == "wayland") || (wayland && *wayland);
}

}  // namespace

KWinScriptWorkspace::KWinScriptWorkspace(QDBusConnection session) : session_(std::move(session)) {
    if (!isWaylandSession() || !session_.isConnected()) return;
    // Asked once at start-up, bounded: the session bus answers at once or not at all.
    auto owner = session_.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("/org/freedesktop/DBus"),
                                                              QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("GetNameOwner"))
                                   << kKWin,
                               QDBus::Block, 1000);
    if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) return;
    kwinOwner_ = owner.arguments().constFirst().toString();
    if (!session_.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots)) return;

    script_.setFileTemplate(QDir::tempPath() + QStringLiteral("/orvelin-kwin-XXXXXX.js"));
    if (!script_.open()) return;
    script_.write(QString::fromLatin1(kScript).arg(session_.baseService(), kPath, kInterface).toUtf8());
    script_.flush();
    // One name for every run: a script left by a run that ended without unloading it (a
    // crash) is replaced, not joined by another one calling a bus name that is gone.
    session_.asyncCall(scriptingCall(QStringLiteral("unloadScript")) << kPluginName);
    auto load = scriptingCall(QStringLiteral("loadScript"))
                << script_.fileName() << kPluginName;
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(load), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &KWinScriptWorkspace::scriptLoaded);
    // The program ends without running destructors: the script goes at quit.
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &KWinScriptWorkspace::unloadScript);
    supported_ = true;
}

KWinScriptWorkspace::~KWinScriptWorkspace() { unloadScript(); }

void KWinScriptWorkspace::unloadScript() {
    if (!supported_ || unloaded_) return;
    unloaded_ = true;
    session_.unregisterObject(kPath);
    // Waited for, briefly: the process ends right after quitting.
    session_.call(scriptingCall(QStringLiteral("unloadScript")) << kPluginName, QDBus::Block, 500);
    script_.remove();
}

std::shared_ptr<KWinScriptWorkspace> KWinScriptWorkspace::shared() {
    static auto workspace = std::make_shared<KWinScriptWorkspace>();
    return workspace;
}

void KWinScriptWorkspace::scriptLoaded(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    QDBusPendingReply<int> reply = *watcher;
    if (reply.isError() || reply.value() < 0) {
        emit scriptRefused();
        return;
    }
    // Starts the scripts loaded and not yet running, ours among them. KWin reads the file
    // later, on a thread of its own: it stays until the script is unloaded.
    session_.asyncCall(scriptingCall(QStringLiteral("start")));
}

bool KWinScriptWorkspace::fromKWin() const { return calledFromDBus() && message().service() == kwinOwner_; }

void KWinScriptWorkspace::windowActivated(int pid, const QString& resourceClass, const QString& desktopFileName) {
    if (!fromKWin() || pid <= 0) return;
    if (lastPid_ == pid) return;
    lastPid_ = pid;
    std::string appId = (desktopFileName.isEmpty() ? resourceClass : desktopFileName).toStdString();
    // The files are read on the lookup thread; the activation is reported now.
    subject_.send(ApplicationLookup::start([entries = entries_, pid = static_cast<std::uint32_t>(pid), appId,
                                            theme = currentIconTheme()] {
        return compositorApplication(pid, appId, *entries, theme);
    }));
}

void KWinScriptWorkspace::windowsChanged(const QString& list) {
    if (!fromKWin() || list.size() > kMaxListText) return;
    std::vector<x11::WindowInfo> windows;
    for (const auto& line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (static_cast<qsizetype>(windows.size()) >= kMaxWindows) break;
        auto fields = line.split(QLatin1Char('\t'));
        bool valid = false;
        int pid = fields.value(0).toInt(&valid);
        if (!valid || pid <= 0 || fields.value(1) == QLatin1String("1")) continue;
        x11::WindowInfo window;
        window.ownerName = procfs::executableNameOfProcess(static_cast<std::uint32_t>(pid));
        window.storeType = 1;
        windows.push_back(window);
    }
    std::lock_guard lock(mutex_);
    windows_ = std::move(windows);
}

std::vector<x11::WindowInfo> KWinScriptWorkspace::windows() const {
    std::lock_guard lock(mutex_);
    return windows_;
}
