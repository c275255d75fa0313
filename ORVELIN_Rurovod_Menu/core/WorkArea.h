#pragma once

#include <QRect>

class QScreen;

// The part of a monitor that windows may cover: its available area, less what the docks'
// struts reserve on it. Qt reports a monitor's whole area as available when there are
// several, so the struts are read from the X server for every placement.
namespace WorkArea {

QRect of(const QScreen* screen);
// The monitor that holds the point (or the nearest one), and its work area.
QRect at(const QPoint& point);

}  // namespace WorkArea
