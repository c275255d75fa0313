#pragma once

#include <QRect>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace wayland {

// What Sway's bars leave free of each output: the rectangles of the visible workspaces
// (IPC get_workspaces), in Sway's layout coordinates, which XWayland's are at scale 1.
// Sway is asked on a pool thread, at start and again after every use, so a placement
// never waits on it and takes the last answer. Empty without Sway.
class SwayWorkArea {
public:
    static SwayWorkArea& shared();

    std::vector<QRect> areas() const;
    // Asks Sway again unless a question is under way; without $SWAYSOCK, nothing.
    void refresh();

    // The visible workspaces' rectangles of the answer's JSON text; nothing when it is
    // malformed.
    static std::vector<QRect> parse(const std::string& json);

private:
    mutable std::mutex mutex_;  // guards areas_: written on the pool thread
    std::vector<QRect> areas_;
    std::atomic<bool> asking_{false};
};

}  // namespace wayland
