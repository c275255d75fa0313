#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wayland {

// A window of Sway's tree: its application id, process and focus.
struct SwayWindow {
    std::string appId;
    std::uint32_t pid = 0;
    bool focused = false;
};

// The native Wayland windows of Sway's tree (IPC get_tree on $SWAYSOCK, or the socket
// given). None when there is no Sway, when it does not answer within half a second, or
// when its answer is malformed or over 16 MiB.
std::optional<std::vector<SwayWindow>> swayWindows(const std::string& socketPath = {});

// One request of Sway's IPC (its message type, no payload) and the answer's text, under
// the same bounds.
std::optional<std::string> swayRequest(std::uint32_t type, const std::string& socketPath = {});

// The windows of the answer's JSON text; none when it is no tree. Ill-formed UTF-8 in it
// is read as U+FFFD, as the foreign-toplevel list reads the same names.
std::optional<std::vector<SwayWindow>> swayWindowsOfTree(const std::string& json);

}  // namespace wayland
