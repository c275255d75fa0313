#pragma once

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <functional>

// A widget's unchanging background drawn once per size into an image and laid on by
// copying the repainted rectangle: a chart's glide repaints the same area many times a
// second, and a copy costs far less than filling a gradient or a rounded shape again.
class BackgroundLayer {
public:
    // draw paints the background at the widget's size in its own coordinates.
    explicit BackgroundLayer(std::function<void(QPainter&, const QRectF&)> draw) : draw_(std::move(draw)) {}

    void paint(QWidget& widget, const QPaintEvent& event) {
        const qreal ratio = widget.devicePixelRatioF();
        const QSize pixels = (QSizeF(widget.size()) * ratio).toSize();
        if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(ratio);
            image_.fill(Qt::transparent);
            QPainter painter(&image_);
            draw_(painter, QRectF(widget.rect()));
        }
        QPainter painter(&widget);
        const QRect area = event.rect();
        painter.drawImage(QRectF(area), image_, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    }

private:
    std::function<void(QPainter&, const QRectF&)> draw_;
    QImage image_;
};
