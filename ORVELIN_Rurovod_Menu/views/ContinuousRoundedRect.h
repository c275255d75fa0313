#pragma once

#include <QPainterPath>
#include <QRectF>

// A rounded rectangle whose corners blend smoothly into the straight edges (the curve
// starts earlier than a circular arc of the same radius and bends more gently), as the
// cards and panels draw their backgrounds.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
