/*
 * Adapts the shared KWin script workspace to the window-list interface: nullopt when the workspace
 * reports no support, otherwise the workspace's own window list.
 */
#pragma once

#include <memory>

#include "platform/kwin/KWinScriptWorkspace.h"
#include "platform/x11/IWindowList.h"

// The on-screen windows as the KWin script reports them.
class KWinWindowList : public x11::IWindowList {
public:
    explicit KWinWindowList(std::shared_ptr<KWinScriptWorkspace> workspace) : workspace_(std::move(workspace)) {}
    std::optional<std::vector<x11::WindowInfo>> onScreenWindows() override {
        if (!workspace_->isSupported()) return std::nullopt;
        return workspace_->windows();
    }

private:
    std::shared_ptr<KWinScriptWorkspace> workspace_;
};
