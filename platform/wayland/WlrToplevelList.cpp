/*
 * Keeps a list of the compositor's toplevel windows from the wlr foreign-toplevel protocol, over a
 * Wayland connection of its own. The constructor connects and binds the manager through the
 * registry, and its round trips fill the list before it returns. After that, a socket notifier
 * calls readEvents whenever the connection is readable, and the static Listeners callbacks run
 * inside that dispatch. Each Entry gathers app id and state changes in pending and copies them to
 * current only at done, which is also where a fresh activation reaches the activation handler.
 * entries_ is shared with readers on other threads through mutex_, while pending is touched only
 * by the dispatching thread.
 */
#include "platform/wayland/WlrToplevelList.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>
#include <wayland-client.h>

#include "platform/strings/Strings.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace wayland {

struct WlrToplevelList::Listeners {
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<WlrToplevelList*>(data);
        // Only the first manager global is bound, because a later one finds manager_ already set.
        // The bound version is the smaller of the offered one and 3: a compositor offering 3 or
        // more is bound at 3, and one offering 2 is bound at 2.
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0 || self->manager_) return;
        self->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
        // The table is static because the proxy keeps a pointer to it for its whole life. self
        // goes along as user data so that each callback can find this list.
        static const zwlr_foreign_toplevel_manager_v1_listener listener{&Listeners::toplevel, &Listeners::finished};
        zwlr_foreign_toplevel_manager_v1_add_listener(self->manager_, &listener, self);
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WlrToplevelList*>(data);
        static const zwlr_foreign_toplevel_handle_v1_listener listener{
            &Listeners::title,  &Listeners::appId, &Listeners::outputEnter, &Listeners::outputLeave,
            &Listeners::state,  &Listeners::done,  &Listeners::closed,      &Listeners::parent};
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, self);
        std::lock_guard lock(self->mutex_);
        // A new handle starts with empty current and pending fields. Its own events are dispatched
        // after this callback returns, so entryOf already finds it for the first app_id or state.
        self->entries_.push_back({handle, {}, {}});
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        auto* self = static_cast<WlrToplevelList*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        // After finished, no more toplevel events arrive. Clearing manager_ makes isSupported
        // report false and keeps the destructor from destroying the manager a second time.
        self->manager_ = nullptr;
    }

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    // A null id becomes empty, and other ids pass through validUtf8. Only pending changes here;
    // current picks up the new id at the next done.
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId) {
        // As Sway's tree reads it: the two are matched by this name.
        if (auto* entry = static_cast<WlrToplevelList*>(data)->entryOf(handle))
            entry->pending.appId = appId ? strings::validUtf8(appId) : "";
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
        auto* entry = static_cast<WlrToplevelList*>(data)->entryOf(handle);
        if (!entry) return;
        // A state event carries the full set of states, so both flags are cleared first and set
        // again only if listed. An empty array therefore means neither activated nor minimized.
        entry->pending.activated = entry->pending.minimized = false;
        const auto* values = static_cast<const uint32_t*>(states->data);
        // The array size is in bytes, so dividing by four gives the count: 8 bytes hold two
        // states.
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
            if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) entry->pending.activated = true;
            if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) entry->pending.minimized = true;
        }
    }
    // Changes take effect together at "done".
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WlrToplevelList*>(data);
        Toplevel activated;
        bool becameActive = false;
        {
            std::lock_guard lock(self->mutex_);
            auto it = std::find_if(self->entries_.begin(), self->entries_.end(),
                                   [&](const Entry& e) { return e.handle == handle; });
            if (it == self->entries_.end()) return;
            // Only a change from not activated to activated counts. A done that repeats an
            // activated state, or that changes only the app id, calls no handler.
            becameActive = it->pending.activated && !it->current.activated;
            it->current = it->pending;
            activated = it->current;
        }
        // The handler runs after the lock is released, and with a copy, so it may call toplevels()
        // without blocking on mutex_.
        if (becameActive && self->activationHandler_) self->activationHandler_(activated);
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WlrToplevelList*>(data);
        {
            std::lock_guard lock(self->mutex_);
            // The entry leaves the list before its handle is destroyed, so a reader never sees a
            // destroyed handle. An unknown handle leaves the list unchanged.
            std::erase_if(self->entries_, [&](const Entry& e) { return e.handle == handle; });
        }
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
};

WlrToplevelList::WlrToplevelList(const std::string& displayName) {
    // An empty name passes null, which lets libwayland choose the display from WAYLAND_DISPLAY.
    display_ = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_) return;
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener{&Listeners::global, &Listeners::globalRemove};
    wl_registry_add_listener(registry_, &listener, this);
    // The first round trip binds the manager, the second brings the toplevels open now.
    wl_display_roundtrip(display_);
    if (manager_) wl_display_roundtrip(display_);
    // Without the manager no notifier is made, so no events are ever read and the list stays
    // empty.
    if (!manager_) return;
    // Qt delivers the notifier's signal on the thread it belongs to, so the list must be made on
    // the main thread for the callbacks to run there.
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

WlrToplevelList::~WlrToplevelList() {
    // The notifier goes first so that no readEvents runs during teardown. Handles, then the
    // manager, then the registry are destroyed before the connection they live on.
    notifier_.reset();
    if (!display_) return;
    for (auto& entry : entries_) zwlr_foreign_toplevel_handle_v1_destroy(entry.handle);
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

std::shared_ptr<WlrToplevelList> WlrToplevelList::shared() {
    // One instance per process, made on the first call with the default display; every call
    // returns that same instance.
    static auto list = std::make_shared<WlrToplevelList>();
    return list;
}

WlrToplevelList::Entry* WlrToplevelList::entryOf(zwlr_foreign_toplevel_handle_v1* handle) {
    // Only the main thread writes, so it may read its pending fields without the lock.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.handle == handle; });
    // Null for a handle not in the list, such as one whose closed event has already been handled.
    return it == entries_.end() ? nullptr : &*it;
}

std::vector<Toplevel> WlrToplevelList::toplevels() const {
    std::vector<Toplevel> result;
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        // Activated entries move to the front while the others keep their order. If several report
        // activated, the last one found ends up first.
        if (entry.current.activated) result.insert(result.begin(), entry.current);
        else result.push_back(entry.current);
    }
    return result;
}

void WlrToplevelList::readEvents() {
    // A compositor that went away leaves the socket readable for ever: stop watching it.
    if (wl_display_dispatch(display_) < 0) {
        notifier_->setEnabled(false);
        std::lock_guard lock(mutex_);
        // With the notifier off, no events will refill the list, so toplevels() reports none from
        // here on.
        entries_.clear();
        return;
    }
    // Sends the requests queued by callbacks during this dispatch, such as the destroy of a closed
    // handle.
    wl_display_flush(display_);
}

}  // namespace wayland
