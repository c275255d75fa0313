#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// A global monitor of left and right mouse-button presses and key presses, whichever
// window they go to. Handlers run on the main thread and get no event details.
class IInputMonitor {
public:
    using Handle = std::uint64_t;

    virtual ~IInputMonitor() = default;
    // The handle of the installed monitor, or none when no monitor could be installed.
    virtual std::optional<Handle> addGlobalMonitor(std::function<void()> handler) = 0;
    virtual void removeMonitor(Handle handle) = 0;
};
