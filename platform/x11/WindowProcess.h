#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace x11 {

// The process that owns a window: its _NET_WM_PID, else the local client process the X
// resource extension knows (programs that set no _NET_WM_PID). The front-application
// layer and the window list both name windows through it, so they agree.
std::optional<std::uint32_t> windowProcessId(xcb_connection_t* connection, std::uint32_t window,
                                             std::uint32_t wmPidAtom);

}  // namespace x11
