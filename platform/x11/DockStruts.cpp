/*
 * Computes a monitor's usable area from what docks and panels reserve on an X screen. readStruts
 * reads the window manager's client list and asks every window for its partial strut, or else its
 * older whole strut, keeping the windows that reserve something. It then asks those windows for
 * their size and root position. workAreaOf takes those struts and rectangles together with one
 * monitor and moves the monitor's edges inward. Each batch of requests is sent before any of its
 * replies is read, so a batch costs one round trip.
 */
#include "platform/x11/DockStruts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace x11 {

namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// only_if_exists is set, so an atom that no client has created comes back as NONE instead of being
// made. A failed request also gives NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a reply, at most count of them.
std::vector<std::uint32_t> cardinals(const Reply& reply, std::size_t count) {
    // A missing reply, or one not in 32-bit format, gives no values.
    if (!reply || reply->format != 32) return {};
    // The value length is in bytes, so dividing by four gives the count: 48 bytes are 12 values.
    auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + std::min(length, count)};
}

}  // namespace

QRect workAreaOf(const QRect& monitor, const QSize& screen, const std::vector<Strut>& struts,
                 const std::vector<QRect>& docks) {
    // Edges as half-open ranges: [left, right) x [top, bottom).
    long left = monitor.left(), top = monitor.top();
    long right = left + monitor.width(), bottom = top + monitor.height();
    // The monitor's own edges are kept apart from the moving ones, so each strut is tested against
    // the monitor and not against edges another strut has already moved.
    const long mLeft = left, mTop = top, mRight = right, mBottom = bottom;
    auto overlaps = [](long a0, long a1, long b0, long b1) { return a0 < b1 && b0 < a1; };
    for (const Strut& s : struts) {
        // The ranges along the edges are inclusive; an end before its start is nothing. A
        // strut whose edge lies outside this monitor passes through it (its depth counts
        // from the X screen's edge, across a neighbour) and is the neighbour's.
        if (s.left > 0 && s.leftEndY >= s.leftStartY && overlaps(mTop, mBottom, s.leftStartY, long(s.leftEndY) + 1) &&
            long(s.left) > mLeft && long(s.left) < mRight)
            left = std::max(left, long(s.left));
        // Right and bottom depths count from the screen's far edge: on a 3840-wide screen, a right
        // strut of 40 puts the edge at 3800.
        if (s.right > 0 && s.rightEndY >= s.rightStartY && overlaps(mTop, mBottom, s.rightStartY, long(s.rightEndY) + 1) &&
            long(screen.width()) - long(s.right) < mRight && long(screen.width()) - long(s.right) > mLeft)
            right = std::min(right, long(screen.width()) - long(s.right));
        if (s.top > 0 && s.topEndX >= s.topStartX && overlaps(mLeft, mRight, s.topStartX, long(s.topEndX) + 1) &&
            long(s.top) > mTop && long(s.top) < mBottom)
            top = std::max(top, long(s.top));
        if (s.bottom > 0 && s.bottomEndX >= s.bottomStartX &&
            overlaps(mLeft, mRight, s.bottomStartX, long(s.bottomEndX) + 1) &&
            long(screen.height()) - long(s.bottom) < mBottom && long(screen.height()) - long(s.bottom) > mTop)
            bottom = std::min(bottom, long(screen.height()) - long(s.bottom));
    }
    for (const QRect& dock : docks) {
        const QRect on = dock.intersected(monitor);
        if (on.isEmpty()) continue;
        // Along the edge it is longest on, on the side of the monitor's middle it is on.
        if (on.width() >= on.height()) {
            // For a 1920x40 dock at y 1040 on a 1080-high monitor, the dock is wider than tall and
            // below the middle, so bottom becomes 1040. QRect's bottom() and right() are the last
            // pixels inside, hence the +1 on the other sides.
            if (on.center().y() > monitor.center().y()) bottom = std::min(bottom, long(on.top()));
            else top = std::max(top, long(on.bottom()) + 1);
        } else {
            if (on.center().x() > monitor.center().x()) right = std::min(right, long(on.left()));
            else left = std::max(left, long(on.right()) + 1);
        }
    }
    // If the struts and docks leave no area, the whole monitor is returned instead of an empty
    // rectangle.
    if (right <= left || bottom <= top) return monitor;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

std::optional<ScreenStruts> readStruts(xcb_connection_t* c, int screenNumber) {
    if (!c || xcb_connection_has_error(c)) return std::nullopt;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A number past the last screen gives none, and a negative one gives the first screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return std::nullopt;
    const xcb_screen_t* screen = screens.data;
    const xcb_atom_t clientList = intern(c, "_NET_CLIENT_LIST");
    const xcb_atom_t partial = intern(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = intern(c, "_NET_WM_STRUT");
    // Without a client list there is nothing to read. A missing strut atom only means that one
    // property is never asked for.
    if (clientList == XCB_ATOM_NONE) return std::nullopt;

    // Bounded: a list of more than 4096 windows is cut there.
    Reply list(xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr),
               &std::free);
    // A type of NONE means the root has no such property.
    if (!list || list->type == XCB_ATOM_NONE) return std::nullopt;
    const std::vector<std::uint32_t> windows = cardinals(list, 4096);

    // Every question sent before the first answer is read: one round trip in all.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(windows.size());
    // A cookie with sequence 0 marks a request that was not sent, and the loop below does not
    // fetch its reply.
    for (std::uint32_t window : windows)
        cookies.emplace_back(partial == XCB_ATOM_NONE ? xcb_get_property_cookie_t{0}
                                                      : xcb_get_property(c, 0, window, partial, XCB_ATOM_CARDINAL, 0, 12),
                             whole == XCB_ATOM_NONE ? xcb_get_property_cookie_t{0}
                                                    : xcb_get_property(c, 0, window, whole, XCB_ATOM_CARDINAL, 0, 4));
    ScreenStruts result{QSize(screen->width_in_pixels, screen->height_in_pixels), {}, {}};
    std::vector<std::uint32_t> docked;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const auto [partialCookie, wholeCookie] = cookies[i];
        const std::uint32_t window = windows[i];
        Reply p(partialCookie.sequence ? xcb_get_property_reply(c, partialCookie, nullptr) : nullptr, &std::free);
        Reply w(wholeCookie.sequence ? xcb_get_property_reply(c, wholeCookie, nullptr) : nullptr, &std::free);
        const auto values = cardinals(p, 12);
        Strut s;
        // The partial form is used only when all 12 values came back; a shorter one falls through
        // to the older form.
        if (values.size() == 12) {
            s = {values[0], values[1], values[2], values[3], values[4], values[5],
                 values[6], values[7], values[8], values[9], values[10], values[11]};
        } else if (const auto old = cardinals(w, 4); old.size() == 4) {
            // The older strut has no ranges, so each edge's range spans the whole screen: a
            // 1920x1080 screen gives 0 to 1079 for the sides and 0 to 1919 for top and bottom.
            const auto maxX = std::uint32_t(result.screen.width() - 1), maxY = std::uint32_t(result.screen.height() - 1);
            s = {old[0], old[1], old[2], old[3], 0, maxY, 0, maxY, 0, maxX, 0, maxX};
        } else {
            continue;
        }
        // Windows that reserve nothing are dropped, and docked stays parallel to the struts that
        // are kept.
        if (s.left || s.right || s.top || s.bottom) {
            result.struts.push_back(s);
            docked.push_back(window);
        }
    }
    // Where the docks are, asked the same way: their size, and their corner on the root.
    std::vector<std::pair<xcb_get_geometry_cookie_t, xcb_translate_coordinates_cookie_t>> places;
    for (std::uint32_t window : docked)
        places.emplace_back(xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, screen->root, 0, 0));
    for (auto [geometryCookie, cornerCookie] : places) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(xcb_get_geometry_reply(c, geometryCookie, nullptr),
                                                                             &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> corner(
            xcb_translate_coordinates_reply(c, cornerCookie, nullptr), &std::free);
        // A dock that vanished between requests has no reply and is left out, so there may be
        // fewer docks than struts.
        if (size && corner) result.docks.emplace_back(corner->dst_x, corner->dst_y, size->width, size->height);
    }
    return result;
}

}  // namespace x11
