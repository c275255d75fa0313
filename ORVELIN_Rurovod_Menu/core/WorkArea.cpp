/*
 * Finds the part of a monitor a popup may cover, in Qt's coordinates: of starts from Qt's
 * available geometry and intersects it with each report there is, KWin's work areas, Sway's free
 * areas, then the X11 docks' struts, all read in device pixels and brought back by fromPixels. at
 * picks the monitor for a point and calls of.
 */
#include "core/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/wayland/SwayWorkArea.h"
#include "platform/x11/DockStruts.h"

namespace WorkArea {

namespace {

// Display pixels to Qt's geometry, which keeps each screen's top-left corner and divides
// the rest by the scale.
QRect fromPixels(const QPoint& origin, qreal ratio, const QRect& pixels) {
    // Offsets from the corner are divided by the ratio, with rounding; e.g. origin (1920,0), ratio
    // 2 and a 3840x2160 area there give (1920,0) to (3839,1079), one past the end less one.
    const QPoint topLeft = origin + (pixels.topLeft() - origin) / ratio;
    const QPoint end = origin + (pixels.topLeft() + QPoint(pixels.width(), pixels.height()) - origin) / ratio;
    return QRect(topLeft, end - QPoint(1, 1));
}

}  // namespace

void follow() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    // Calling shared() makes the KWin reporter before any placement asks it.
    KWinWorkArea::shared();
    wayland::SwayWorkArea::shared().refresh();
}

std::optional<QRect> fromSway(const QRect& geometry, qreal ratio, const std::vector<QRect>& areas) {
    const QPoint origin = geometry.topLeft();
    const QRect pixels(origin, geometry.size() * ratio);
    for (const QRect& area : areas)
        if (pixels.contains(area.center())) return fromPixels(origin, ratio, area.intersected(pixels));
    return std::nullopt;
}

std::optional<QRect> fromCompositor(const QRect& geometry, qreal ratio, const std::vector<KWinWorkArea::Screen>& screens,
                                    const std::vector<QRect>& docks) {
    const QPoint origin = geometry.topLeft();
    const QRect pixels(origin, geometry.size() * ratio);
    for (const auto& screen : screens) {
        // KWin's logical coordinates are the X server's pixels times its scale for X11
        // clients (1 unless X11 clients scale themselves).
        const double scale = double(pixels.width()) / screen.geometry.width();
        const auto near = [scale](int logical, int pixel) { return std::abs(logical * scale - pixel) <= 1.0; };
        if (!near(screen.geometry.x(), pixels.x()) || !near(screen.geometry.y(), pixels.y()) ||
            !near(screen.geometry.height(), pixels.height()))
            continue;
        const QRect& area = screen.workArea;
        const QRect areaPixels(QPoint(qRound(area.x() * scale), qRound(area.y() * scale)),
                               QSize(qRound(area.width() * scale), qRound(area.height() * scale)));
        std::vector<QRect> dockPixels;
        for (const QRect& d : docks)
            dockPixels.emplace_back(QPoint(qRound(d.x() * scale), qRound(d.y() * scale)),
                                    QSize(qRound(d.width() * scale), qRound(d.height() * scale)));
        // No struts here: only KWin's area and the scaled docks cut the monitor.
        return fromPixels(origin, ratio, x11::workAreaOf(areaPixels, pixels.size(), {}, dockPixels));
    }
    return std::nullopt;
}

QRect of(const QScreen* screen) {
    if (!screen) return QRect(0, 0, 1920, 1080);
    QRect available = screen->availableGeometry();
    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    const auto& kwin = KWinWorkArea::shared();
    if (auto reported = fromCompositor(geometry, ratio, kwin.screens(), kwin.docks()))
        available = available.intersected(*reported);
    auto& sway = wayland::SwayWorkArea::shared();
    if (auto reported = fromSway(geometry, ratio, sway.areas())) available = available.intersected(*reported);
    // For the next placement: a bar may have come, gone or moved meanwhile.
    sway.refresh();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without an X11 connection or readable struts, the compositor-narrowed area stands.
    if (!x11 || !x11->connection()) return available;
    const auto struts = x11::readStruts(x11->connection(), 0);
    if (!struts) return available;
    const QPoint origin = geometry.topLeft();
    const QRect pixels = x11::workAreaOf(QRect(origin, geometry.size() * ratio), struts->screen, struts->struts, struts->docks);
    return available.intersected(fromPixels(origin, ratio, pixels));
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
            // Squared distance to the rectangle, zero inside; e.g. (-50,100) against a screen
            // starting at x 0 gives dx 50. A tie keeps the earlier screen.
            if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy, screen = candidate;
        }
    }
    // Null here only when Qt lists no screens.
    if (!screen) screen = QGuiApplication::primaryScreen();
    return of(screen);
}

}  // namespace WorkArea
