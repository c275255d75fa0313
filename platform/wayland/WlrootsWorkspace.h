#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/combine/PassthroughSubject.h"
#include "platform/wayland/WlrToplevelList.h"
#include "platform/x11/DesktopEntryIndex.h"
#include "platform/x11/IWorkspace.h"

// The front application on wlroots compositors (Sway and others): the toplevel that the
// foreign-toplevel list reports activated. Its app id names the desktop entry; its
// process comes from Sway's tree where Sway runs, else the desktop entry's program
// stands for it. Focus moving between windows of one process is no new activation.
class WlrootsWorkspace : public IWorkspace {
public:
    explicit WlrootsWorkspace(std::shared_ptr<wayland::WlrToplevelList> toplevels);

    combine::Publisher<std::optional<RunningApplication>> didActivateApplication() override {
        return subject_.eraseToAnyPublisher();
    }
    bool isSupported() const override { return toplevels_->isSupported(); }
    std::optional<RunningApplication> frontApplication() override;

private:
    void activated(const wayland::Toplevel& toplevel);
    std::optional<RunningApplication> applicationOf(const wayland::Toplevel& toplevel, std::string& key);

    std::shared_ptr<wayland::WlrToplevelList> toplevels_;
    combine::PassthroughSubject<std::optional<RunningApplication>> subject_;
    std::optional<std::string> lastKey_;
    // Kept for the session and brought up to date at each switch, which then costs a
    // stat per application folder instead of reading every entry.
    DesktopEntryIndex entries_{std::vector<std::string>{}};
};
