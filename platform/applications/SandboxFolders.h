#pragma once

#include <cstdlib>
#include <string>

#include "platform/files/XdgFolders.h"

// Where Flatpak and Snap put what they export to the host: launchers, desktop entries
// and icons. FLATPAK_USER_DIR and FLATPAK_SYSTEM_DIR move the installations as they do
// for Flatpak itself.
namespace sandboxfolders {

inline std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

inline std::string flatpakUserInstallation() {
    std::string dataHome = xdg::dataHome();
    // Without any home there is no user installation; never a folder other users share.
    return envOr("FLATPAK_USER_DIR", dataHome.empty() ? "/nonexistent" : dataHome + "/flatpak");
}

inline std::string flatpakSystemInstallation() { return envOr("FLATPAK_SYSTEM_DIR", "/var/lib/flatpak"); }

inline const char* const kSnapDesktopEntries = "/var/lib/snapd/desktop/applications";
inline const char* const kSnapLaunchers = "/snap/bin";

}  // namespace sandboxfolders
