#pragma once

#include <cstdint>
#include <optional>

#include "platform/applications/DesktopEntryIndex.h"
#include "platform/x11/IWorkspace.h"

// A process that runs from a Flatpak or a snap, as the application the user started: a
// Flatpak by its application id, its host launcher (INSTALLATION/exports/bin/ID) for the
// executable and its exported desktop entry and icon; a snap by its name, /snap/bin/NAME
// and the entry snapd exports. None for a process outside such a sandbox.
// Reads /proc and leaves the icon to be read when asked, in iconTheme: on the lookup thread.
std::optional<RunningApplication> sandboxedApplication(std::uint32_t pid, const DesktopEntryIndex& index,
                                                       const std::string& iconTheme);
