#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/x11/IInputMonitor.h"
#include "platform/x11/IWindowList.h"
#include "platform/x11/IWorkspace.h"

// The layers that tell the front application, the user's input and the on-screen windows,
// all from one windowing system: X11 where the X server serves the front application,
// else a Wayland compositor that tells it.
struct DesktopSession {
    std::shared_ptr<IWorkspace> workspace;
    std::shared_ptr<IInputMonitor> inputMonitor;
    std::shared_ptr<x11::IWindowList> windowList;
    // Whether a layer of this session tells the front application.
    bool known = false;

    using Backend = std::function<DesktopSession()>;

    // The first backend, in order, whose workspace is supported. When none is, the first
    // one, which reports nothing, and `known` stays false.
    static DesktopSession choose(const std::vector<Backend>& backends);

    // X11, then wlroots compositors, then GNOME Shell, then KWin; chosen once, on the
    // main thread.
    static const DesktopSession& shared();
};
