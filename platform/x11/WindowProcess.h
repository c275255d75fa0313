#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <xcb/res.h>
#include <xcb/xcb.h>

namespace x11 {

// What the X server and the window say about the process behind a window.
struct WindowClaims {
    std::optional<std::uint32_t> serverPid;  // the X resource extension's local client pid
    std::optional<std::uint32_t> wmPid;      // _NET_WM_PID, as the client set it
    std::optional<std::string> clientMachine;  // WM_CLIENT_MACHINE
};

// The local process to credit a window to. The server's record comes first: it is the
// host's pid of the connected socket, where _NET_WM_PID of a sandboxed client (Flatpak,
// a private pid namespace) names a pid of the sandbox. A window whose client machine is
// another host belongs to no local process, whatever pid it claims (over ssh -X the
// server sees the local ssh). _NET_WM_PID counts only where the server knows no pid
// and the window says it runs on this host.
std::optional<std::uint32_t> creditedProcess(const WindowClaims& claims, const std::string& hostName);

// This machine's host name, as clients write it into WM_CLIENT_MACHINE.
std::string localHostName();

// The three questions behind a window's claims, asked without waiting for the answers,
// so that a whole list of windows is asked in one round trip to the server.
struct WindowClaimsRequest {
    xcb_get_property_cookie_t clientMachine;
    xcb_res_query_client_ids_cookie_t serverPid;
    std::optional<xcb_get_property_cookie_t> wmPid;  // none when the atom is unknown
};
WindowClaimsRequest askWindowClaims(xcb_connection_t* connection, std::uint32_t window, std::uint32_t wmPidAtom);
// Waits for the answers of one request; each request is collected exactly once.
WindowClaims collectWindowClaims(xcb_connection_t* connection, const WindowClaimsRequest& request);

// The process to credit, by the rule above, with this machine's host name.
std::optional<std::uint32_t> creditedProcess(const WindowClaims& claims);

// The process that owns a window, by the rule above. The front-application layer and
// the window list both name windows through it, so they agree.
std::optional<std::uint32_t> windowProcessId(xcb_connection_t* connection, std::uint32_t window,
                                             std::uint32_t wmPidAtom);

}  // namespace x11
