#include "core/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/x11/DockStruts.h"

namespace WorkArea {

QRect of(const QScreen* screen) {
    if (!screen) return QRect(0, 0, 1920, 1080);
    const QRect available = screen->availableGeometry();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return available;
    const auto struts = x11::readStruts(x11->connection(), 0);
    if (!struts) return available;
    // The struts are in the display's pixels; Qt's geometry keeps each screen's top-left
    // corner and divides the rest by the scale.
    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    const QPoint origin = geometry.topLeft();
    const QRect pixels = x11::workAreaOf(QRect(origin, geometry.size() * ratio), struts->screen, struts->struts, struts->docks);
    const QPoint topLeft = origin + (pixels.topLeft() - origin) / ratio;
    const QPoint end = origin + (pixels.topLeft() + QPoint(pixels.width(), pixels.height()) - origin) / ratio;
    return available.intersected(QRect(topLeft, end - QPoint(1, 1)));
}

QRect at(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) {
        // Off every monitor (a point a host computed, a monitor just gone): the nearest.
        long best = -1;
        for (QScreen* candidate : QGuiApplication::screens()) {
            const QRect g = candidate->geometry();
            const long dx = std::max({g.left() - point.x(), 0, point.x() - g.right()});
            const long dy = std::max({g.top() - point.y(), 0, point.y() - g.bottom()});
            if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy, screen = candidate;
        }
    }
    if (!screen) screen = QGuiApplication::primaryScreen();
    return of(screen);
}

}  // namespace WorkArea
