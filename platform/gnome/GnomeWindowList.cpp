#include "platform/gnome/GnomeWindowList.h"

#include "platform/procfs/ProcessExecutable.h"

std::optional<std::vector<x11::WindowInfo>> GnomeWindowList::onScreenWindows() {
    if (!workspace_->isSupported()) return std::nullopt;
    auto processes = workspace_->shownWindowProcesses();
    if (!processes) return std::nullopt;
    std::vector<x11::WindowInfo> windows;
    for (std::uint32_t pid : *processes) {
        if (pid == 0) continue;
        x11::WindowInfo window;
        window.ownerName = procfs::executableNameOfProcess(pid);
        window.storeType = 1;
        windows.push_back(window);
    }
    return windows;
}
