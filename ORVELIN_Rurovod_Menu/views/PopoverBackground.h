#pragma once

#include <QLinearGradient>
#include <QRectF>

// The background of the popover and of every details popover: a linear gradient from
// "BDA6FF" at the bottom-leading corner to "F4EEFF" at the top-trailing corner, scaled
// by 1.5 about the centre so it overfills the area.
QLinearGradient popoverBackground(const QRectF& area, Qt::LayoutDirection direction = Qt::LeftToRight);
