#include "platform/x11/WindowProcess.h"

#include <cstdlib>
#include <memory>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace x11 {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

std::optional<std::uint32_t> wmPid(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    if (atom == XCB_ATOM_NONE) return std::nullopt;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    std::uint32_t pid = *static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    return pid ? std::optional<std::uint32_t>(pid) : std::nullopt;
}

std::optional<std::uint32_t> localClientPid(xcb_connection_t* c, xcb_window_t window) {
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1)
            return *xcb_res_client_id_value_value(it.data);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> windowProcessId(xcb_connection_t* connection, std::uint32_t window,
                                             std::uint32_t wmPidAtom) {
    if (auto pid = wmPid(connection, window, wmPidAtom)) return pid;
    return localClientPid(connection, window);
}

}  // namespace x11
