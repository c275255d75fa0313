#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/IWindowList.h"

struct xcb_connection_t;

namespace dispatch {
class DispatchQueue;
}

namespace x11 {

// The window manager's client list in stacking order (_NET_CLIENT_LIST_STACKING), keeping
// windows that are mapped and not minimised (_NET_WM_STATE_HIDDEN). A window's owner is
// the executable of its process, found as the front-application layer finds it.
//
// The list is asked for at every page check, and mostly nothing has changed: the server
// is told to report what could change it (the client list, the listed windows' state and
// claims, windows mapped and unmapped), and the last list is given again, without asking
// the server, until such a report arrives. The connection is opened on first use, closed
// once no list has been asked for during `idle` (so the server queues no reports for
// nobody), and opened again after the server went away.
class XcbWindowList : public IWindowList {
public:
    explicit XcbWindowList(std::string displayName = {}, std::chrono::milliseconds idle = std::chrono::seconds(10));
    ~XcbWindowList() override;
    XcbWindowList(const XcbWindowList&) = delete;
    XcbWindowList& operator=(const XcbWindowList&) = delete;

    std::optional<std::vector<WindowInfo>> onScreenWindows() override;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending;
    struct Collected;
    bool connect();
    void disconnect();
    std::optional<std::vector<WindowInfo>> readList();
    std::vector<Pending> ask(const std::vector<std::uint32_t>& windows);
    Collected collect(const Pending& pending);
    void settle();
    void watch(const std::vector<std::uint32_t>& windows, std::uint32_t mask);
    void readReports(bool alsoFromTheSocket);
    void scheduleSweep();
    void sweep();

    std::string displayName_;
    std::chrono::milliseconds idle_;
    std::mutex mutex_;  // guards all below
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
    std::uint32_t root_ = 0;
    unsigned int atoms_[4] = {};
    std::vector<std::uint32_t> lastWindows_;  // the last list, top to bottom, each watched
    std::optional<std::vector<WindowInfo>> last_;  // what the last read found
    bool changed_ = true;  // a report came since the last read, or none was made
    Clock::time_point lastAsked_{};
    bool sweepScheduled_ = false;
    std::unique_ptr<dispatch::DispatchQueue> sweeper_;  // made with the first connection
};

}  // namespace x11
