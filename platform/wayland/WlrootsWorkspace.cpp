#include "platform/wayland/WlrootsWorkspace.h"


#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/ToplevelOwner.h"
#include "platform/x11/ApplicationIcon.h"
#include "platform/x11/DesktopEntryIndex.h"
#include "platform/x11/SandboxedApplication.h"
#include "platform/strings/Strings.h"

WlrootsWorkspace::WlrootsWorkspace(std::shared_ptr<wayland::WlrToplevelList> toplevels)
    : toplevels_(std::move(toplevels)) {
    toplevels_->setActivationHandler([this](const wayland::Toplevel& toplevel) { activated(toplevel); });
}

std::optional<RunningApplication> WlrootsWorkspace::applicationOf(const wayland::Toplevel& toplevel, std::string& key) {
    entries_.refresh(DesktopEntryIndex::defaultFolders());
    auto owner = wayland::ownerOfToplevel(toplevel, wayland::swayWindows(), entries_);
    key = owner.pid ? "pid:" + std::to_string(*owner.pid) : "app:" + toplevel.appId;
    if (owner.pid) {
        // The compositor's pid is the host's, also for a sandboxed client.
        if (auto sandboxed = sandboxedApplication(*owner.pid, entries_)) return sandboxed;
    }
    if (!owner.executable && toplevel.appId.empty()) return std::nullopt;
    RunningApplication application;
    application.executableURL = owner.executable;
    application.name = owner.executable ? std::string(strings::lastPathComponent(*owner.executable)) : toplevel.appId;
    // Without a desktop entry the executable stands for the bundle, as on X11.
    application.bundleURL = owner.entry ? std::optional<std::string>(owner.entry->path) : owner.executable;
    if (owner.entry) application.icon = applicationIcon(owner.entry->icon);
    return application;
}

void WlrootsWorkspace::activated(const wayland::Toplevel& toplevel) {
    std::string key;
    auto application = applicationOf(toplevel, key);
    if (key == lastKey_) return;
    lastKey_ = key;
    subject_.send(application);
}

std::optional<RunningApplication> WlrootsWorkspace::frontApplication() {
    // The list holds the compositor's first report already: the activated toplevel first.
    auto toplevels = toplevels_->toplevels();
    if (toplevels.empty() || !toplevels.front().activated) return std::nullopt;
    std::string key;
    auto application = applicationOf(toplevels.front(), key);
    if (key == lastKey_) return std::nullopt;
    lastKey_ = key;
    return application;
}
