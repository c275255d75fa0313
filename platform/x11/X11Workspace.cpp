#include "platform/x11/X11Workspace.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/procfs/ProcessExecutable.h"
#include "platform/applications/SandboxedApplication.h"
#include "platform/x11/WindowProcess.h"
#include "platform/strings/Strings.h"

struct X11Workspace::Atoms {
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
};

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::optional<uint32_t> cardinalProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
}

// WM_CLASS: the instance and the class name, two texts ending in NUL.
std::pair<std::string, std::string> wmClass(xcb_connection_t* c, xcb_window_t window) {
    auto cookie = xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 8) return {};
    const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    int length = xcb_get_property_value_length(reply.get());
    std::string text(data, static_cast<size_t>(length));
    auto nul = text.find('\0');
    if (nul == std::string::npos) return {text, {}};
    std::string second = text.substr(nul + 1);
    if (auto end = second.find('\0'); end != std::string::npos) second.resize(end);
    return {text.substr(0, nul), second};
}

}  // namespace

bool X11Workspace::isWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

X11Workspace::X11Workspace() : atoms_(std::make_unique<Atoms>()) {
    if (isWaylandSession()) {
        // An X server there (XWayland) sees only X programs: the compositor's own layer
        // has to tell the front application.
        return;
    }
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    atoms_->activeWindow = intern(connection_, "_NET_ACTIVE_WINDOW");
    atoms_->wmPid = intern(connection_, "_NET_WM_PID");
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

X11Workspace::~X11Workspace() {
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

std::shared_ptr<IWorkspace> X11Workspace::shared() {
    static auto workspace = std::make_shared<X11Workspace>();
    return workspace;
}

void X11Workspace::readEvents() {
    // Replies waited for while handling an event may queue more events: drain them all.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                       reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atoms_->activeWindow;
        std::free(event);
        if (changed) activeWindowChanged();
    }    // A broken connection stays readable for ever: stop watching it rather than spin.
    if (xcb_connection_has_error(connection_)) notifier_->setEnabled(false);
}

bool X11Workspace::frontWindow(std::uint32_t& front, std::string& key, ActivatedApplication& application) {
    auto window = cardinalProperty(connection_, root_, atoms_->activeWindow, XCB_ATOM_WINDOW);
    front = window.value_or(XCB_WINDOW_NONE);
    // No window at the front (the desktop): no application was activated.
    if (!window || *window == XCB_WINDOW_NONE) return false;
    auto pid = x11::windowProcessId(connection_, *window, atoms_->wmPid);
    auto [instance, klass] = wmClass(connection_, *window);
    key = pid ? "pid:" + std::to_string(*pid) : "class:" + instance + "/" + klass;
    if (key == lastKey_) return true;
    if (!pid && instance.empty() && klass.empty()) {
        application = ApplicationLookup::known(std::nullopt);
        return true;
    }
    // Only the X server is asked here; the files are read on the lookup thread.
    application = ApplicationLookup::start(
        [entries = entries_, pid = pid.value_or(0), instance, klass, theme = currentIconTheme()] {
            return applicationOf(*entries, pid, instance, klass, theme);
        });
    return true;
}

void X11Workspace::activeWindowChanged() {
    std::uint32_t window = XCB_WINDOW_NONE;
    std::string key;
    ActivatedApplication application;
    const bool some = frontWindow(window, key, application);
    const bool otherWindow = window != lastWindow_;
    lastWindow_ = window;
    if (!some) return;
    if (key == lastKey_) {
        if (otherWindow) frontWindowSubject_.send({});
        return;
    }
    lastKey_ = key;
    lastApplication_ = application;
    subject_.send(application);
}

ActivatedApplication X11Workspace::frontApplication() {
    if (!connection_) return nullptr;
    std::uint32_t window = XCB_WINDOW_NONE;
    std::string key;
    ActivatedApplication application;
    if (!frontWindow(window, key, application)) return nullptr;
    if (key == lastKey_) return lastApplication_;
    lastWindow_ = window;
    lastKey_ = key;
    lastApplication_ = application;
    return application;
}

std::optional<RunningApplication> X11Workspace::applicationOf(DesktopEntryIndex& entries, std::uint32_t pid,
                                                             const std::string& instance, const std::string& klass,
                                                             const std::string& iconTheme) {
    entries.refresh(DesktopEntryIndex::defaultFolders());
    if (auto sandboxed = pid ? sandboxedApplication(pid, entries, iconTheme) : std::nullopt) return sandboxed;
    std::optional<std::string> executable = procfs::executableOfProcess(pid);
    if (!executable && instance.empty() && klass.empty()) return std::nullopt;

    auto entry = entries.find(instance, klass, executable.value_or(""));
    RunningApplication application;
    application.executableURL = executable;
    application.name = executable ? std::string(strings::lastPathComponent(*executable)) : instance;
    // Without a desktop entry the executable stands for the bundle, so the span is kept.
    application.bundleURL = entry ? std::optional<std::string>(entry->path) : executable;
    if (entry) application.icon = iconLoader(entry->icon, iconTheme);
    return application;
}
