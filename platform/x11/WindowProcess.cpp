#include "platform/x11/WindowProcess.h"

#include <QString>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace x11 {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

std::optional<std::uint32_t> wmPid(Reply<xcb_get_property_reply_t> reply) {
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    std::uint32_t pid = *static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    return pid ? std::optional<std::uint32_t>(pid) : std::nullopt;
}

std::optional<std::string> clientMachine(Reply<xcb_get_property_reply_t> reply) {
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    std::string text(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

std::optional<std::uint32_t> localClientPid(Reply<xcb_res_query_client_ids_reply_t> reply) {
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1) {
            std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
            if (pid) return pid;
        }
    }
    return std::nullopt;
}

// Clients write the short or the full name; either form names this host.
bool sameHost(const std::string& a, const std::string& b) {
    auto first = [](const std::string& name) { return QString::fromStdString(name.substr(0, name.find('.'))); };
    if (a.empty() || b.empty()) return false;
    if (QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0) return true;
    bool oneShort = a.find('.') == std::string::npos || b.find('.') == std::string::npos;
    return oneShort && first(a).compare(first(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<std::uint32_t> creditedProcess(const WindowClaims& claims, const std::string& hostName) {
    bool local = claims.clientMachine && sameHost(*claims.clientMachine, hostName);
    if (claims.clientMachine && !local) return std::nullopt;
    if (claims.serverPid) return claims.serverPid;
    if (local) return claims.wmPid;
    return std::nullopt;
}

std::string localHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

WindowClaimsRequest askWindowClaims(xcb_connection_t* connection, std::uint32_t window, std::uint32_t wmPidAtom) {
    WindowClaimsRequest request{};
    // Host names are at most 255 bytes; a longer value is no host name of this machine.
    request.clientMachine =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    request.serverPid = xcb_res_query_client_ids(connection, 1, &spec);
    if (wmPidAtom != XCB_ATOM_NONE)
        request.wmPid = xcb_get_property(connection, 0, window, wmPidAtom, XCB_ATOM_CARDINAL, 0, 1);
    return request;
}

WindowClaims collectWindowClaims(xcb_connection_t* connection, const WindowClaimsRequest& request) {
    WindowClaims claims;
    claims.clientMachine =
        clientMachine(Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, request.clientMachine, nullptr)));
    claims.serverPid = localClientPid(
        Reply<xcb_res_query_client_ids_reply_t>(xcb_res_query_client_ids_reply(connection, request.serverPid, nullptr)));
    if (request.wmPid)
        claims.wmPid = wmPid(Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection, *request.wmPid, nullptr)));
    return claims;
}

std::optional<std::uint32_t> creditedProcess(const WindowClaims& claims) {
    static const std::string host = localHostName();
    return creditedProcess(claims, host);
}

std::optional<std::uint32_t> windowProcessId(xcb_connection_t* connection, std::uint32_t window,
                                             std::uint32_t wmPidAtom) {
    return creditedProcess(collectWindowClaims(connection, askWindowClaims(connection, window, wmPidAtom)));
}

}  // namespace x11
