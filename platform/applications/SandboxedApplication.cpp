#include "platform/applications/SandboxedApplication.h"

#include "platform/procfs/ProcessSandbox.h"
#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/SandboxFolders.h"

namespace {

bool within(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

std::optional<RunningApplication> sandboxedApplication(std::uint32_t pid, const DesktopEntryIndex& index,
                                                       const std::string& iconTheme) {
    auto sandbox = procfs::sandboxOfProcess(pid);
    if (!sandbox) return std::nullopt;
    RunningApplication application;
    application.name = sandbox->appId;
    std::optional<DesktopEntryIndex::Entry> entry;
    if (sandbox->kind == procfs::ProcessSandbox::Kind::flatpak) {
        entry = index.findByAppId(sandbox->appId, {});
        std::string installation = sandbox->installation;
        if (installation.empty()) {
            // Known only from its scope: the installation whose exports hold its entry.
            const auto user = sandboxfolders::flatpakUserInstallation();
            installation = entry && within(entry->path, user) ? user : sandboxfolders::flatpakSystemInstallation();
        }
        application.executableURL = installation + "/exports/bin/" + sandbox->appId;
    } else {
        // snapd names an application's entry SNAP_APP.desktop; the snap's own app is NAME_NAME.
        entry = index.findByAppId(sandbox->appId + "_" + sandbox->appId, {});
        application.executableURL = std::string(sandboxfolders::kSnapLaunchers) + "/" + sandbox->appId;
    }
    application.bundleURL = entry ? std::optional<std::string>(entry->path) : application.executableURL;
    if (entry) application.icon = iconLoader(entry->icon, iconTheme);
    return application;
}
