/*
 * Finds the application of a compositor's window, with the entry index refreshed first so added or
 * removed entries count.
 */
#include "platform/applications/CompositorApplication.h"

#include "platform/procfs/ProcessExecutable.h"
#include "platform/strings/Strings.h"
#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/SandboxedApplication.h"

std::optional<RunningApplication> compositorApplication(std::uint32_t pid, const std::string& appId,
                                                        DesktopEntryIndex& entries, const std::string& iconTheme) {
    entries.refresh(DesktopEntryIndex::defaultFolders());
    // A sandboxed application wins over the host process's executable.
    if (auto sandboxed = sandboxedApplication(pid, entries, iconTheme)) return sandboxed;
    auto executable = procfs::executableOfProcess(pid);
    if (!executable) return std::nullopt;
    auto entry = entries.findByAppId(appId, *executable);
    RunningApplication application;
    application.executableURL = executable;
    application.name = strings::lastPathComponent(*executable);
    // Without a desktop entry the executable stands for the bundle and no icon loader is set.
    application.bundleURL = entry ? std::optional<std::string>(entry->path) : executable;
    if (entry) application.icon = iconLoader(entry->icon, iconTheme);
    return application;
}
