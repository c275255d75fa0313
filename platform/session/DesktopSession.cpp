#include "platform/session/DesktopSession.h"

#include "platform/gnome/GnomeIdleMonitor.h"
#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/gnome/GnomeWindowList.h"
#include "platform/kwin/KWinScriptWorkspace.h"
#include "platform/kwin/KWinWindowList.h"
#include "platform/wayland/WaylandIdleMonitor.h"
#include "platform/wayland/WaylandWindowList.h"
#include "platform/wayland/WlrToplevelList.h"
#include "platform/wayland/WlrootsWorkspace.h"
#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XcbWindowList.h"

DesktopSession DesktopSession::choose(const std::vector<Backend>& backends) {
    std::optional<DesktopSession> first;
    for (const auto& backend : backends) {
        DesktopSession session = backend();
        if (session.workspace && session.workspace->isSupported()) {
            session.known = true;
            return session;
        }
        if (!first) first = std::move(session);
    }
    return first ? *first : DesktopSession{};
}

const DesktopSession& DesktopSession::shared() {
    static const DesktopSession session = choose({
        [] {
            return DesktopSession{X11Workspace::shared(), X11InputMonitor::shared(),
                                  std::make_shared<x11::XcbWindowList>()};
        },
        [] {
            auto toplevels = wayland::WlrToplevelList::shared();
            return DesktopSession{std::make_shared<WlrootsWorkspace>(toplevels), WaylandIdleMonitor::shared(),
                                  std::make_shared<wayland::WaylandWindowList>(toplevels)};
        },
        [] {
            auto workspace = GnomeShellWorkspace::shared();
            return DesktopSession{workspace, GnomeIdleMonitor::shared(), std::make_shared<GnomeWindowList>(workspace)};
        },
        [] {
            auto workspace = KWinScriptWorkspace::shared();
            return DesktopSession{workspace, WaylandIdleMonitor::shared(), std::make_shared<KWinWindowList>(workspace)};
        },
    });
    return session;
}
