#pragma once

#include <memory>

#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/x11/IWindowList.h"

// The on-screen windows as the GNOME Shell extension reports them, asked on the browsers'
// polling queues.
class GnomeWindowList : public x11::IWindowList {
public:
    explicit GnomeWindowList(std::shared_ptr<GnomeShellWorkspace> workspace) : workspace_(std::move(workspace)) {}
    std::optional<std::vector<x11::WindowInfo>> onScreenWindows() override;

private:
    std::shared_ptr<GnomeShellWorkspace> workspace_;
};
