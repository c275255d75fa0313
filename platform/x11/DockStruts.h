#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace x11 {

// What a dock window keeps for itself along the screen's edges (_NET_WM_STRUT_PARTIAL,
// in the display's pixels): the depth from each edge of the whole X screen and the range
// along that edge. A window with the older _NET_WM_STRUT reserves the whole edge.
struct Strut {
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
    std::uint32_t leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    std::uint32_t topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// The part of one monitor (display pixels) that no strut reaches into: a strut that
// overlaps the monitor cuts the monitor's edge on the side the strut holds. The X
// screen spans every monitor, so a panel at the bottom of the lower of two monitors is
// a bottom strut that leaves the other monitor whole.
// The docks themselves (the windows that have a strut, where they are) cut the monitor
// too, at the edge they lie along: a panel on a monitor that does not reach the X
// screen's bottom may give a strut counted from the monitor's edge, which is too short.
QRect workAreaOf(const QRect& monitor, const QSize& screen, const std::vector<Strut>& struts,
                 const std::vector<QRect>& docks = {});

// The struts of the window manager's clients (_NET_CLIENT_LIST), where those windows
// are, and the size of the X screen, asked on the given connection; nullopt when the window manager keeps no list.
struct ScreenStruts {
    QSize screen;
    std::vector<Strut> struts;
    std::vector<QRect> docks;  // the rectangles of the windows those struts are of
};
std::optional<ScreenStruts> readStruts(xcb_connection_t* connection, int screenNumber);

}  // namespace x11
