#pragma once

#include <memory>
#include <mutex>

#include "platform/wayland/WlrToplevelList.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/x11/IWindowList.h"

namespace wayland {

// The on-screen windows of a wlroots compositor: its toplevel list, the activated one
// first, minimised ones left out (as on X11) and the others shown (store type 1); a
// window's owner is named as the front-application layer names it.
class WaylandWindowList : public x11::IWindowList {
public:
    explicit WaylandWindowList(std::shared_ptr<WlrToplevelList> toplevels) : toplevels_(std::move(toplevels)) {}

    std::optional<std::vector<x11::WindowInfo>> onScreenWindows() override;

private:
    std::shared_ptr<WlrToplevelList> toplevels_;
    // Kept between checks and brought up to date at each, as the front-application layer
    // keeps its own; the browsers' polling queues check at the same time.
    std::mutex mutex_;
    DesktopEntryIndex entries_{std::vector<std::string>{}};
};

}  // namespace wayland
