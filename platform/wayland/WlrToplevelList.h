#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace wayland {

// One toplevel window as the compositor lists it.
struct Toplevel {
    std::string appId;
    bool activated = false;
    bool minimized = false;
};

// The compositor's toplevel windows, from the wlr foreign-toplevel management protocol
// (Sway and the other wlroots compositors), over a connection of its own whose events are
// read on the main thread. Without that protocol (or without a compositor) it is
// unsupported and lists nothing.
class WlrToplevelList {
public:
    explicit WlrToplevelList(const std::string& displayName = {});
    ~WlrToplevelList();
    WlrToplevelList(const WlrToplevelList&) = delete;
    WlrToplevelList& operator=(const WlrToplevelList&) = delete;

    bool isSupported() const { return manager_ != nullptr; }
    // Called on the main thread each time a toplevel becomes the activated one.
    void setActivationHandler(std::function<void(const Toplevel&)> handler) { activationHandler_ = std::move(handler); }
    // The toplevels now, the activated one first; from any thread.
    std::vector<Toplevel> toplevels() const;

    static std::shared_ptr<WlrToplevelList> shared();

private:
    struct Listeners;
    struct Entry {
        zwlr_foreign_toplevel_handle_v1* handle;
        Toplevel current;
        Toplevel pending;
    };
    Entry* entryOf(zwlr_foreign_toplevel_handle_v1* handle);
    void readEvents();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const Toplevel&)> activationHandler_;
    mutable std::mutex mutex_;  // guards entries_: the browsers' polling queues read them
    std::vector<Entry> entries_;
};

}  // namespace wayland
