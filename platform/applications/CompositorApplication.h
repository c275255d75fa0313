#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/applications/DesktopEntryIndex.h"
#include "platform/x11/IWorkspace.h"

// The application of a window that a Wayland compositor names by its client's process
// (the host's pid, also for a sandboxed client) and its application id (desktop file
// name, GTK application id or window class): the sandbox's application, else the
// process's executable with the desktop entry the id names. Without a desktop entry the
// executable stands for the bundle, as on X11. Reads /proc and the entries: on the
// lookup thread.
std::optional<RunningApplication> compositorApplication(std::uint32_t pid, const std::string& appId,
                                                        DesktopEntryIndex& entries, const std::string& iconTheme);
