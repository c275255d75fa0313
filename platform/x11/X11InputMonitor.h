#pragma once

#include <map>
#include <memory>

#include "platform/x11/IInputMonitor.h"

class QSocketNotifier;
struct xcb_connection_t;

// Left and right button presses and key presses anywhere on the display, from the
// XInput 2 raw events of the root window. Handlers run on the main thread.
class X11InputMonitor : public IInputMonitor {
public:
    X11InputMonitor();
    ~X11InputMonitor() override;

    std::optional<Handle> addGlobalMonitor(std::function<void()> handler) override;
    void removeMonitor(Handle handle) override;

    static std::shared_ptr<IInputMonitor> shared();

private:
    bool open();
    void readEvents();

    xcb_connection_t* connection_ = nullptr;
    std::uint8_t xinputOpcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<Handle, std::function<void()>> handlers_;
    Handle nextHandle_ = 1;
};
