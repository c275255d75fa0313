/*
 * Turns activations from the shared toplevel list into front-application reports. Each toplevel is
 * keyed by its process id when the compositor's window tree gives one, and otherwise by its app
 * id. A key equal to the last one only signals a front-window change, while a new key starts a
 * lookup whose result is published. frontApplication answers from the list's present state using
 * the same key cache, so both paths share lastKey_ and lastApplication_.
 */
#include "platform/wayland/WlrootsWorkspace.h"


#include "platform/wayland/SwayIpc.h"
#include "platform/wayland/ToplevelOwner.h"
#include "platform/applications/ApplicationIcon.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/applications/SandboxedApplication.h"
#include "platform/strings/Strings.h"

WlrootsWorkspace::WlrootsWorkspace(std::shared_ptr<wayland::WlrToplevelList> toplevels)
    : toplevels_(std::move(toplevels)) {
    // Activations arrive through this handler, on the thread that dispatches the list's events.
    toplevels_->setActivationHandler([this](const wayland::Toplevel& toplevel) { activated(toplevel); });
}

ActivatedApplication WlrootsWorkspace::applicationOf(const wayland::Toplevel& toplevel, std::string& key) {
    auto tree = wayland::swayWindows();
    auto pid = tree ? wayland::processOfToplevel(toplevel, *tree) : std::nullopt;
    // For example, pid 1234 gives "pid:1234", and no pid with app id editor gives "app:editor".
    key = pid ? "pid:" + std::to_string(*pid) : "app:" + toplevel.appId;
    if (key == lastKey_) return nullptr;  // the same process: nothing to look up
    // The lambda takes the index pointer, the toplevel and the tree by value, so the lookup thread
    // uses no member of this object except the shared index.
    return ApplicationLookup::start([entries = entries_, toplevel, tree = std::move(tree),
                                     theme = currentIconTheme()]() -> std::optional<RunningApplication> {
        entries->refresh(DesktopEntryIndex::defaultFolders());
        auto owner = wayland::ownerOfToplevel(toplevel, tree, *entries);
        if (owner.pid) {
            // The compositor's pid is the host's, also for a sandboxed client.
            if (auto sandboxed = sandboxedApplication(*owner.pid, *entries, theme)) return sandboxed;
        }
        // With neither an executable nor an app id there is nothing to name the application by, so
        // the lookup yields none.
        if (!owner.executable && toplevel.appId.empty()) return std::nullopt;
        RunningApplication application;
        application.executableURL = owner.executable;
        application.name = owner.executable ? std::string(strings::lastPathComponent(*owner.executable)) : toplevel.appId;
        // Without a desktop entry the executable stands for the bundle, as on X11.
        application.bundleURL = owner.entry ? std::optional<std::string>(owner.entry->path) : owner.executable;
        if (owner.entry) application.icon = iconLoader(owner.entry->icon, theme);
        return application;
    });
}

void WlrootsWorkspace::activated(const wayland::Toplevel& toplevel) {
    std::string key;
    auto application = applicationOf(toplevel, key);
    // Here applicationOf has returned null without a lookup, so lastApplication_ is kept as it is.
    if (key == lastKey_) {
        frontWindowSubject_.send({});
        return;
    }
    lastKey_ = key;
    lastApplication_ = application;
    subject_.send(application);
}

ActivatedApplication WlrootsWorkspace::frontApplication() {
    // The list holds the compositor's first report already: the activated toplevel first.
    auto toplevels = toplevels_->toplevels();
    // toplevels() puts an activated toplevel first, so an empty list or an unactivated front means
    // nothing is in front.
    if (toplevels.empty() || !toplevels.front().activated) return nullptr;
    std::string key;
    auto application = applicationOf(toplevels.front(), key);
    // For a repeated key, the stored lookup is returned in place of the null from applicationOf.
    if (key == lastKey_) return lastApplication_;
    lastKey_ = key;
    lastApplication_ = application;
    return application;
}
