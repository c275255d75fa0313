#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/x11/IWindowList.h"

struct xcb_connection_t;

namespace x11 {

// The window manager's client list in stacking order (_NET_CLIENT_LIST_STACKING), keeping
// windows that are mapped and not minimised (_NET_WM_STATE_HIDDEN). A window's owner is
// the executable of its process, found as the front-application layer finds it. Opens its own connection on first use and reopens it
// after the server went away.
class XcbWindowList : public IWindowList {
public:
    explicit XcbWindowList(std::string displayName = {});
    ~XcbWindowList() override;
    XcbWindowList(const XcbWindowList&) = delete;
    XcbWindowList& operator=(const XcbWindowList&) = delete;

    std::optional<std::vector<WindowInfo>> onScreenWindows() override;

private:
    struct Pending;
    struct Collected;
    bool connect();
    void disconnect();
    std::vector<Pending> ask(const std::vector<std::uint32_t>& windows);
    Collected collect(const Pending& pending);
    void settle();

    std::string displayName_;
    std::mutex mutex_;
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
    unsigned int atoms_[4] = {};
    std::vector<std::uint32_t> lastWindows_;  // the last list, top to bottom
};

}  // namespace x11
