#include "views/ContinuousRoundedRect.h"

#include <algorithm>

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    // The corner curve spans 1.528 radii along each edge; the control points are placed so
    // that the curve passes the diagonal where a circular arc of the radius would.
    double extent = std::min({radius * 1.528, rect.width() / 2, rect.height() / 2});
    double control = extent * 0.178;
    double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + extent, t);
    path.lineTo(r - extent, t);
    path.cubicTo(r - control, t, r, t + control, r, t + extent);
    path.lineTo(r, b - extent);
    path.cubicTo(r, b - control, r - control, b, r - extent, b);
    path.lineTo(l + extent, b);
    path.cubicTo(l + control, b, l, b - control, l, b - extent);
    path.lineTo(l, t + extent);
    path.cubicTo(l, t + control, l + control, t, l + extent, t);
    path.closeSubpath();
    return path;
}
