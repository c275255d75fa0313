#pragma once

#include <optional>
#include <string>
#include <vector>

namespace x11 {

// One on-screen window as the browser monitor sees it.
struct WindowInfo {
    std::optional<std::string> ownerName;  // executable name of the owning process
    std::optional<int> storeType;          // 1 for a window that is shown
};

// The on-screen windows, front to back.
class IWindowList {
public:
    virtual ~IWindowList() = default;
    // nullopt when no list can be taken (no display).
    virtual std::optional<std::vector<WindowInfo>> onScreenWindows() = 0;
};

}  // namespace x11
