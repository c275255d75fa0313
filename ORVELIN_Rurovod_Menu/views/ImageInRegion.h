#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

// Lays an image drawn at the widget's origin over the repainted region, a piece of one
// rectangle of it at a time. Under a clip of many rectangles (a chart's bands) Qt's
// raster engine blends an image span by span, one span per row, and hands every blend of
// 96 spans or more to its pool of threads while the main thread waits for them: at a
// glide's frame, several waits and a dozen thread wake-ups. Pieces of fewer rows stay on
// this thread; changing the clip per piece instead costs more than the blend.
inline void drawImageInRegion(QPainter& painter, const QRegion& region, const QImage& image) {
    const qreal ratio = image.devicePixelRatio();
    const int rows = std::max(1, int(std::floor(64 / ratio)));
    for (const QRect& rect : region)
        for (int top = rect.top(); top <= rect.bottom(); top += rows) {
            const QRect piece(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
            painter.drawImage(QRectF(piece), image, QRectF(QPointF(piece.topLeft()) * ratio, QSizeF(piece.size()) * ratio));
        }
}
