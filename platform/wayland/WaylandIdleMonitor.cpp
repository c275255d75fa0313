/*
 * Turns a Wayland compositor's idle notifications into calls to registered handlers. open connects
 * once, binds the seat and an idle protocol through the registry, asks for a one-second idle
 * notification and watches the display's socket with a QSocketNotifier. readEvents dispatches into
 * Listeners, whose callbacks reach idled and resumed, and both of these call notify. activeTicks_
 * adds a further call each minute between resumed and idled.
 */
#include "platform/wayland/WaylandIdleMonitor.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>
#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace {

// Short enough that the time an idle period is counted short by stays negligible; long
// enough that typing does not make a pair of events per key.
constexpr std::uint32_t kPauseMilliseconds = 1000;
// 60 * 1000 ms: one minute between handler calls while the user stays active.
constexpr int kActiveTickMilliseconds = 60 * 1000;

}  // namespace

struct WaylandIdleMonitor::Listeners {
    // Only the first seat and the first notifier of each protocol are bound, each at version 1
    // (KDE's at the advertised version if that is lower).
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<WaylandIdleMonitor*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_)
            self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && !self->notifier_)
            self->notifier_ = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !self->kdeIdle_)
            self->kdeIdle_ = static_cast<org_kde_kwin_idle*>(
                wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, std::min(version, 1u)));
    }
    // Removed globals are ignored.
    static void globalRemove(void*, wl_registry*, uint32_t) {}

    static void idled(void* data, ext_idle_notification_v1*) { static_cast<WaylandIdleMonitor*>(data)->idled(); }
    static void resumed(void* data, ext_idle_notification_v1*) { static_cast<WaylandIdleMonitor*>(data)->resumed(); }
    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleMonitor*>(data)->idled(); }
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleMonitor*>(data)->resumed(); }
};

WaylandIdleMonitor::WaylandIdleMonitor(std::string displayName) : displayName_(std::move(displayName)) {
    activeTicks_.setInterval(kActiveTickMilliseconds);
    // The timer also goes through notify, so a tick reaches every handler just as an edge does.
    QObject::connect(&activeTicks_, &QTimer::timeout, [this] { notify(); });
}

WaylandIdleMonitor::~WaylandIdleMonitor() {
    // Dropping the notifier first keeps readEvents from running while the display is torn down;
    // the protocol objects are destroyed before the disconnect that frees the connection.
    socketNotifier_.reset();
    if (!display_) return;
    if (notification_) ext_idle_notification_v1_destroy(notification_);
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

std::shared_ptr<IInputMonitor> WaylandIdleMonitor::shared() {
    static auto monitor = std::make_shared<WaylandIdleMonitor>();
    return monitor;
}

bool WaylandIdleMonitor::open() {
    // A watched socket means an earlier open succeeded; a display without one means the earlier
    // attempt found no seat or idle protocol, and the connection is not retried.
    if (socketNotifier_) return true;
    if (display_) return false;  // opened before and found no idle protocol
    display_ = wl_display_connect(displayName_.empty() ? nullptr : displayName_.c_str());
    if (!display_) return false;
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener registryListener{&Listeners::global, &Listeners::globalRemove};
    wl_registry_add_listener(registry_, &registryListener, this);
    // The roundtrip makes the compositor announce its globals and lets Listeners::global bind them
    // before the checks below.
    wl_display_roundtrip(display_);
    if (!seat_) return false;
    // ext-idle-notify-v1 is preferred; KDE's protocol is used only when the former is absent.
    if (notifier_) {
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, kPauseMilliseconds, seat_);
        // The listener tables are static because libwayland keeps the pointer for the object's
        // lifetime.
        static const ext_idle_notification_v1_listener listener{&Listeners::idled, &Listeners::resumed};
        ext_idle_notification_v1_add_listener(notification_, &listener, this);
    } else if (kdeIdle_) {
        kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, kPauseMilliseconds);
        static const org_kde_kwin_idle_timeout_listener listener{&Listeners::kdeIdle, &Listeners::kdeResumed};
        org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &listener, this);
    } else {
        return false;
    }
    // Flushing sends the requests now; the compositor's answers arrive later through the socket
    // notifier.
    wl_display_flush(display_);
    socketNotifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(socketNotifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    // Until the first "idle" the user may be active without any edge.
    activeTicks_.start();
    return true;
}

std::optional<IInputMonitor::Handle> WaylandIdleMonitor::addGlobalMonitor(std::function<void()> handler) {
    if (!open()) return std::nullopt;
    // Handles count up from 1 and are not reused, so removing a handle never affects a later
    // handler.
    Handle handle = nextHandle_++;
    handlers_[handle] = std::move(handler);
    return handle;
}

// Removing an unknown handle does nothing.
void WaylandIdleMonitor::removeMonitor(Handle handle) { handlers_.erase(handle); }

void WaylandIdleMonitor::readEvents() {
    // A compositor that went away leaves the socket readable for ever: stop watching it.
    if (wl_display_dispatch(display_) < 0) {
        socketNotifier_->setEnabled(false);
        activeTicks_.stop();
        return;
    }
    // Sends any requests queued while events were dispatched.
    wl_display_flush(display_);
}

void WaylandIdleMonitor::idled() {
    // The idle edge stands for an input one pause ago; ticks stop because no input follows until
    // the next resume.
    activeTicks_.stop();
    notify();
}

void WaylandIdleMonitor::resumed() {
    notify();
    // Starting the timer restarts its interval, so the next tick comes a full minute after this
    // input.
    activeTicks_.start();
}

void WaylandIdleMonitor::notify() {
    // Iterating a copy lets a handler add or remove handlers during the call without breaking the
    // loop.
    auto copy = handlers_;
    for (auto& [handle, handler] : copy) handler();
}
