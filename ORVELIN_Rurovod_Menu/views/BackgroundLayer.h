#pragma once

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "views/ImageInRegion.h"

// A widget's unchanging background drawn once per size into an image and laid on by
// copying the repainted rectangle: a chart's glide repaints the same area many times a
// second, and a copy costs far less than filling a gradient or a rounded shape again.
class BackgroundLayer {
public:
    // draw paints the background at the widget's size in its own coordinates. An opaque
    // background (it covers every pixel) is kept without alpha and copied, not blended.
    enum class Coverage { Translucent, Opaque };
    explicit BackgroundLayer(std::function<void(QPainter&, const QRectF&)> draw, Coverage coverage = Coverage::Translucent)
        : draw_(std::move(draw)), coverage_(coverage) {}

    void paint(QWidget& widget, const QPaintEvent& event) {
        const qreal ratio = widget.devicePixelRatioF();
        const QSize pixels = (QSizeF(widget.size()) * ratio).toSize();
        if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
            const bool opaque = coverage_ == Coverage::Opaque;
            image_ = QImage(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(ratio);
            image_.fill(opaque ? Qt::black : Qt::transparent);
            QPainter painter(&image_);
            draw_(painter, QRectF(widget.rect()));
        }
        QPainter painter(&widget);
        if (coverage_ == Coverage::Opaque) painter.setCompositionMode(QPainter::CompositionMode_Source);
        drawImageInRegion(painter, event.region(), image_);
    }

private:
    std::function<void(QPainter&, const QRectF&)> draw_;
    Coverage coverage_;
    QImage image_;
};
