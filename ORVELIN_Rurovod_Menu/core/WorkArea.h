#pragma once

#include <QRect>
#include <optional>
#include <vector>

#include "platform/kwin/KWinWorkArea.h"

class QScreen;

// The part of a monitor that windows may cover: its available area, less what the docks'
// struts reserve on it and, under KWin or Sway on Wayland, inside what the compositor
// reports as free. Qt reports a monitor's whole area as available when there are several,
// and neither KWin 6 nor Sway tells X11 clients a work area, so all are asked for every
// placement.
namespace WorkArea {

// Starts following what the compositor reports, so that it is known by the first click.
void follow();
QRect of(const QScreen* screen);
// The monitor that holds the point (or the nearest one), and its work area.
QRect at(const QPoint& point);
// The work area KWin reported for the monitor of that geometry (Qt's coordinates, with
// the monitor's pixel ratio), in Qt's coordinates; none when no report matches it.
// A panel that floats off the edge reaches past KWin's area: the docks cut it as well.
std::optional<QRect> fromCompositor(const QRect& geometry, qreal ratio, const std::vector<KWinWorkArea::Screen>& screens,
                                    const std::vector<QRect>& docks = {});
// The free area Sway reported inside that monitor (its workspace), in Qt's coordinates.
std::optional<QRect> fromSway(const QRect& geometry, qreal ratio, const std::vector<QRect>& areas);

}  // namespace WorkArea
