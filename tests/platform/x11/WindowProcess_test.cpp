/*
 * Checks x11::creditedProcess, which picks the process a window belongs to from its claims and the
 * local host name. A pid the server knows is preferred, and _NET_WM_PID is used only when the
 * client machine names this host. A client machine naming another host gives no process, even when
 * the server knows a pid.
 */
#include <gtest/gtest.h>

#include "platform/x11/WindowProcess.h"

// The rule behind every window's process; the X server cases are also run for real in
// X11Workspace_test. The host here is "desk.example.org".
TEST(WindowProcess, CreditedProcess) {
    using x11::WindowClaims;
    // The claims are given in brace order: the server's pid, then _NET_WM_PID, then the client
    // machine, as the case names show.
    struct Case {
        const char* name;
        WindowClaims claims;
        std::optional<std::uint32_t> credited;
    } cases[] = {
        {"server's pid over the sandbox's", {4711, 2, "desk"}, 4711},
        {"server's pid, no client machine set", {4711, std::nullopt, std::nullopt}, 4711},
        {"no server pid: _NET_WM_PID of this host", {std::nullopt, 812, "desk"}, 812},
        {"no server pid: full host name", {std::nullopt, 812, "desk.example.org"}, 812},
        {"host name in other letter case", {std::nullopt, 812, "DESK"}, 812},
        {"no server pid, no client machine", {std::nullopt, 812, std::nullopt}, std::nullopt},
        {"remote client with a pid that exists here", {std::nullopt, 812, "build.example.org"}, std::nullopt},
        {"forwarded over ssh: the server sees the local ssh", {5120, 812, "build"}, std::nullopt},
        {"other host sharing the first label", {std::nullopt, 812, "desk.other.net"}, std::nullopt},
        {"empty client machine", {std::nullopt, 812, ""}, std::nullopt},
        {"nothing known", {}, std::nullopt},
    };
    // The host is "desk.example.org": "desk", the full name and "DESK" count as this host, while
    // "desk.other.net" and "" do not.
    for (const auto& c : cases) EXPECT_EQ(x11::creditedProcess(c.claims, "desk.example.org"), c.credited) << c.name;
}
