#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace x11 {

// The process that owns a window: its _NET_WM_PID, else the local client process the X
// resource extension knows (programs that set no _NET_WM_PID). The front-application
// layer and the window list both name windows through it, so they agree.
std::optional<std::uint32_t> windowProcessId(xcb_connection_t* connection, std::uint32_t window,
                                             std::uint32_t wmPidAtom);

// The executable of a process (/proc/PID/exe), without the " (deleted)" of a program
// replaced on disk while running; nullopt when it cannot be read.
std::optional<std::string> executableOfProcess(std::uint32_t pid);

// The last path component of executableOfProcess.
std::optional<std::string> executableNameOfProcess(std::uint32_t pid);

}  // namespace x11
