#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>

// Lays an image drawn at the widget's origin over the repainted region, one rectangle of
// it at a time. Under a clip of one rectangle Qt's raster engine copies or blends the rows
// directly; under a clip of many (a chart's bands) it goes span by span and hands every
// blend of 96 spans or more to its pool of threads, while the main thread waits for them:
// at a glide's frame, several waits and a dozen thread wake-ups.
// The painter's own clip is replaced; the widget's repaint region still bounds it.
inline void drawImageInRegion(QPainter& painter, const QRegion& region, const QImage& image) {
    const qreal ratio = image.devicePixelRatio();
    for (const QRect& rect : region) {
        painter.setClipRect(rect, Qt::ReplaceClip);
        painter.drawImage(QRectF(rect), image, QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
    }
    painter.setClipping(false);
}
