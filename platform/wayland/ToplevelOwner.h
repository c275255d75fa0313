#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/WlrToplevelList.h"
#include "platform/applications/DesktopEntryIndex.h"

namespace wayland {

// The program behind a toplevel: its executable and desktop entry.
struct ToplevelOwner {
    std::optional<std::uint32_t> pid;
    std::optional<std::string> executable;
    std::optional<DesktopEntryIndex::Entry> entry;
};

// The process comes from Sway's tree when Sway answers (the focused window of the app id
// for the activated toplevel, else the first of that app id); elsewhere the protocol names
// no process, and the desktop entry's program stands for it. The front-application layer
// and the window list both name toplevels through this, so they agree.
// The process alone, from Sway's tree: asks no file.
std::optional<std::uint32_t> processOfToplevel(const Toplevel& toplevel, const std::vector<SwayWindow>& windows);

ToplevelOwner ownerOfToplevel(const Toplevel& toplevel, const std::optional<std::vector<SwayWindow>>& swayTree,
                              const DesktopEntryIndex& index);

}  // namespace wayland
