/*
 * Builds the on-screen window list from the toplevel list. Each toplevel that is not minimised
 * becomes a WindowInfo whose owner name is the last path component of the executable that
 * ownerOfToplevel finds.
 */
#include "platform/wayland/WaylandWindowList.h"


#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/ToplevelOwner.h"
#include "platform/strings/Strings.h"

namespace wayland {

std::optional<std::vector<x11::WindowInfo>> WaylandWindowList::onScreenWindows() {
    if (!toplevels_->isSupported()) return std::nullopt;
    auto toplevels = toplevels_->toplevels();
    std::vector<x11::WindowInfo> windows;
    // With no toplevels, neither the desktop index nor Sway is asked.
    if (toplevels.empty()) return windows;
    std::lock_guard lock(mutex_);
    entries_.refresh(DesktopEntryIndex::defaultFolders());
    const DesktopEntryIndex& index = entries_;
    // One Sway tree serves every toplevel of this call; without Sway it is absent, and owners come
    // from desktop entries alone.
    auto tree = swayWindows();
    for (const auto& toplevel : toplevels) {
        if (toplevel.minimized) continue;
        auto owner = ownerOfToplevel(toplevel, tree, index);
        x11::WindowInfo window;
        // Without an executable, ownerName keeps its default.
        if (owner.executable) window.ownerName = std::string(strings::lastPathComponent(*owner.executable));
        window.storeType = 1;
        windows.push_back(window);
    }
    return windows;
}

}  // namespace wayland
