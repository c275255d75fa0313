/*
 * Loads a generated script into KWin over D-Bus and takes its reports back through an exported
 * slot. The constructor asks the bus who owns KWin's name without blocking. When that succeeds,
 * load registers this object, writes the script to a temporary file, and asks KWin to drop any old
 * copy, load the new one and start it. workAreasChanged takes calls only from that owner, parses
 * the text and emits changed when the report differs. unloadScript, run on quit or destruction,
 * undoes the registration and the load once.
 */
#include "platform/kwin/KWinWorkArea.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/KWinWorkArea");
const QString kInterface = QStringLiteral("com.orvelin.RurovodMenu.KWinWorkArea");
const QString kPluginName = QStringLiteral("orvelin-work-area");
// Limits for parse: a longer report, more screens or docks, or a coordinate beyond ±2^20 (1048576)
// rejects the whole report.
constexpr qsizetype kMaxReport = 4096;
constexpr qsizetype kMaxScreens = 16;
constexpr qsizetype kMaxDocks = 64;
constexpr int kMaxCoordinate = 1 << 20;

// Plasma 6 has outputs and desktop objects, Plasma 5 screen and desktop numbers; the
// script takes either. A dock that moves or resizes changes the area as well.
const char* kScript = R"JS(
var service = "%1", path = "%2", iface = "%3";
function line(g, a) { return [g.x, g.y, g.width, g.height, a.x, a.y, a.width, a.height].join(" "); }
function report() {
    var lines = [], desktop = workspace.currentDesktop;
    if (workspace.screens) {
        for (var i = 0; i < workspace.screens.length; ++i) {
            var output = workspace.screens[i];
            lines.push(line(output.geometry, workspace.clientArea(KWin.MaximizeArea, output, desktop)));
        }
    } else {
        for (var n = 0; n < workspace.numScreens; ++n)
            lines.push(line(workspace.clientArea(KWin.ScreenArea, n, desktop), workspace.clientArea(KWin.MaximizeArea, n, desktop)));
    }
    var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
    for (var i = 0; i < all.length; ++i) {
        var f = all[i].frameGeometry;
        if (all[i].dock && f) lines.push(["dock", f.x, f.y, f.width, f.height].join(" "));
    }
    callDBus(service, path, iface, "workAreasChanged", lines.join("\n"));
}
function watch(w) { if (w && w.dock && w.frameGeometryChanged) w.frameGeometryChanged.connect(report); }
var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
all.forEach(watch);
(workspace.windowAdded || workspace.clientAdded).connect(function (w) { watch(w); report(); });
(workspace.windowRemoved || workspace.clientRemoved).connect(report);
[workspace.screensChanged, workspace.numberScreensChanged, workspace.screenResized,
 workspace.virtualScreenGeometryChanged, workspace.currentDesktopChanged].forEach(function (s) { if (s) s.connect(report); });
report();
)JS";

// Builds a call to KWin's scripting object; used for unloadScript, loadScript and start.
QDBusMessage scriptingCall(const QString& method) {
    return QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), method);
}

// Either test is enough: XDG_SESSION_TYPE exactly "wayland", or any non-empty WAYLAND_DISPLAY.
bool isWaylandSession() {
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

KWinWorkArea::KWinWorkArea(QDBusConnection session) : session_(std::move(session)) {
    // Outside Wayland or without a bus connection nothing is loaded, so screens() stays empty.
    if (!isWaylandSession() || !session_.isConnected()) return;
    auto ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"))
               << kKWin;
    // Waits up to 2000 ms; an error reply, such as KWin not on the bus or a timeout, leaves the
    // object unloaded.
    auto* owner = new QDBusPendingCallWatcher(session_.asyncCall(ask, 2000), this);
    connect(owner, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        // The owner's unique name is what workAreasChanged later compares each caller with.
        QDBusPendingReply<QString> reply = *call;
        if (!reply.isError()) load(reply.value());
    });
}

KWinWorkArea::~KWinWorkArea() { unloadScript(); }

KWinWorkArea& KWinWorkArea::shared() {
    // Created on first use and never deleted, so its unloading goes through the aboutToQuit
    // connection made in load.
    static auto* workArea = new KWinWorkArea();
    return *workArea;
}

void KWinWorkArea::load(const QString& kwinOwner) {
    kwinOwner_ = kwinOwner;
    // Registration comes before the script is loaded, since the script reports once as soon as it
    // runs.
    if (!session_.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots)) return;
    // The temporary file lives as long as this object; unloadScript removes it.
    script_.setFileTemplate(QDir::tempPath() + QStringLiteral("/orvelin-kwin-area-XXXXXX.js"));
    if (!script_.open()) return;
    script_.write(QString::fromLatin1(kScript).arg(session_.baseService(), kPath, kInterface).toUtf8());
    script_.flush();
    // Set before the bus calls, so unloadScript undoes them even when loading fails.
    loaded_ = true;
    // One name for every run: a script left behind by a crashed run is replaced.
    session_.asyncCall(scriptingCall(QStringLiteral("unloadScript")) << kPluginName);
    auto* loading = new QDBusPendingCallWatcher(
        session_.asyncCall(scriptingCall(QStringLiteral("loadScript")) << script_.fileName() << kPluginName), this);
    connect(loading, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        QDBusPendingReply<int> reply = *call;
        // loadScript answers a script id, negative on failure; only then is start asked to run the
        // loaded scripts.
        if (!reply.isError() && reply.value() >= 0) session_.asyncCall(scriptingCall(QStringLiteral("start")));
    });
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &KWinWorkArea::unloadScript);
}

void KWinWorkArea::unloadScript() {
    // The flag makes a second call, first from aboutToQuit and then from the destructor, do
    // nothing.
    if (!loaded_) return;
    loaded_ = false;
    session_.unregisterObject(kPath);
    // Not waited for: KWin drops the script's calls to a name that is gone.
    session_.asyncCall(scriptingCall(QStringLiteral("unloadScript")) << kPluginName);
    script_.remove();
}

KWinWorkArea::Report KWinWorkArea::parse(const QString& report) {
    // An oversized report gives an empty Report, which workAreasChanged ignores.
    if (report.size() > kMaxReport) return {};
    Report parsed;
    for (const auto& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        auto fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool dock = !fields.isEmpty() && fields.front() == QLatin1String("dock");
        if (dock) fields.removeFirst();
        // A line with the wrong count, e.g. "dock 0 0 1920" (three numbers), discards the whole
        // report rather than just that line.
        if (fields.size() != (dock ? 4 : 8)) return {};
        int values[8];
        for (int i = 0; i < fields.size(); ++i) {
            bool valid = false;
            // KWin 6 gives its rectangles as reals; a work area lies on whole pixels.
            const double value = fields[i].toDouble(&valid);
            if (!valid || value < -kMaxCoordinate || value > kMaxCoordinate) return {};
            // qRound turns 1919.5 into 1920; the range check above keeps the conversion to int
            // from overflowing.
            values[i] = qRound(value);
        }
        if (dock) {
            if (static_cast<qsizetype>(parsed.docks.size()) >= kMaxDocks) return {};
            parsed.docks.emplace_back(values[0], values[1], values[2], values[3]);
            continue;
        }
        if (static_cast<qsizetype>(parsed.screens.size()) >= kMaxScreens) return {};
        Screen screen{QRect(values[0], values[1], values[2], values[3]), QRect(values[4], values[5], values[6], values[7])};
        // A work area that is empty or reaches outside its screen, e.g. geometry 0 0 1920 1080
        // with area 0 0 1920 1200, rejects the report.
        if (screen.geometry.isEmpty() || screen.workArea.isEmpty() || !screen.geometry.contains(screen.workArea)) return {};
        parsed.screens.push_back(screen);
    }
    // A report with docks but no screen counts as none.
    if (parsed.screens.empty()) return {};
    return parsed;
}

void KWinWorkArea::workAreasChanged(const QString& report) {
    // Only D-Bus calls from KWin's owner name are taken; any other sender's report is dropped
    // silently.
    if (!calledFromDBus() || message().service() != kwinOwner_) return;
    auto parsed = parse(report);
    // An equal report emits nothing, and an invalid one keeps the previous report.
    if (parsed.screens.empty() || parsed == report_) return;
    report_ = std::move(parsed);
    emit changed();
}
