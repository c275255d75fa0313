#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/combine/PassthroughSubject.h"
#include "platform/wayland/WlrToplevelList.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/x11/IWorkspace.h"

// The front application on wlroots compositors (Sway and others): the toplevel that the
// foreign-toplevel list reports activated. Its app id names the desktop entry; its
// process comes from Sway's tree where Sway runs, else the desktop entry's program
// stands for it. Focus moving between windows of one process is no new activation.
class WlrootsWorkspace : public IWorkspace {
public:
    explicit WlrootsWorkspace(std::shared_ptr<wayland::WlrToplevelList> toplevels);

    combine::Publisher<ActivatedApplication> didActivateApplication() override {
        return subject_.eraseToAnyPublisher();
    }
    // A toplevel of the front process activated again (another of its windows, or its own
    // after none was activated).
    combine::Publisher<FrontWindowChange> didChangeFrontWindow() override {
        return frontWindowSubject_.eraseToAnyPublisher();
    }
    bool isSupported() const override { return toplevels_->isSupported(); }
    ActivatedApplication frontApplication() override;

private:
    void activated(const wayland::Toplevel& toplevel);
    // The key from Sway's tree at once; the files are read on the lookup thread.
    ActivatedApplication applicationOf(const wayland::Toplevel& toplevel, std::string& key);

    std::shared_ptr<wayland::WlrToplevelList> toplevels_;
    combine::PassthroughSubject<ActivatedApplication> subject_;
    combine::PassthroughSubject<FrontWindowChange> frontWindowSubject_;
    std::optional<std::string> lastKey_;
    ActivatedApplication lastApplication_;  // the lookup of lastKey_'s application
    // Kept for the session and brought up to date at each switch, which then costs a
    // stat per application folder instead of reading every entry. Lookup thread only.
    std::shared_ptr<DesktopEntryIndex> entries_ = std::make_shared<DesktopEntryIndex>(std::vector<std::string>{});
};
