#pragma once

#include <QTimer>
#include <map>
#include <memory>

#include "platform/x11/IInputMonitor.h"

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

// User input on a Wayland compositor, which shows no program the input of others: the
// idle notification the compositor offers (ext-idle-notify-v1, else KDE's idle protocol)
// with a short pause. Its edges stand for inputs: "resumed" is an input now, "idle" an
// input one pause ago, and while the user stays active a handler call every minute keeps
// the last input within a minute, far below the idle threshold the observers apply.
// Handlers run on the main thread.
class WaylandIdleMonitor : public IInputMonitor {
public:
    explicit WaylandIdleMonitor(std::string displayName = {});
    ~WaylandIdleMonitor() override;

    std::optional<Handle> addGlobalMonitor(std::function<void()> handler) override;
    void removeMonitor(Handle handle) override;

    static std::shared_ptr<IInputMonitor> shared();

private:
    struct Listeners;
    bool open();
    void readEvents();
    void idled();
    void resumed();
    void notify();

    std::string displayName_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    std::unique_ptr<QSocketNotifier> socketNotifier_;
    QTimer activeTicks_;
    std::map<Handle, std::function<void()>> handlers_;
    Handle nextHandle_ = 1;
};
