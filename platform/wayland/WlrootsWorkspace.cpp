#include "platform/wayland/WlrootsWorkspace.h"


#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/ToplevelOwner.h"
#include "platform/x11/ApplicationIcon.h"
#include "platform/x11/DesktopEntryIndex.h"
#include "platform/strings/Strings.h"

WlrootsWorkspace::WlrootsWorkspace(std::shared_ptr<wayland::WlrToplevelList> toplevels)
    : toplevels_(std::move(toplevels)) {
    toplevels_->setActivationHandler([this](const wayland::Toplevel& toplevel) { activated(toplevel); });
}

void WlrootsWorkspace::activated(const wayland::Toplevel& toplevel) {
    entries_.refresh(DesktopEntryIndex::defaultFolders());
    auto owner = wayland::ownerOfToplevel(toplevel, wayland::swayWindows(), entries_);
    std::string key = owner.pid ? "pid:" + std::to_string(*owner.pid) : "app:" + toplevel.appId;
    if (key == lastKey_) return;
    lastKey_ = key;
    if (!owner.executable && toplevel.appId.empty()) {
        subject_.send(std::nullopt);
        return;
    }
    RunningApplication application;
    application.executableURL = owner.executable;
    application.name = owner.executable ? std::string(strings::lastPathComponent(*owner.executable)) : toplevel.appId;
    // Without a desktop entry the executable stands for the bundle, as on X11.
    application.bundleURL = owner.entry ? std::optional<std::string>(owner.entry->path) : owner.executable;
    if (owner.entry) application.icon = applicationIcon(owner.entry->icon);
    subject_.send(application);
}
