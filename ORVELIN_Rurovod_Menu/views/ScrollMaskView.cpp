#include "views/ScrollMaskView.h"

#include <QLinearGradient>

void ScrollMaskView::paint(QPainter& painter, const QRectF& container) const {
    QRectF band(container.left(), isTop_ ? container.top() : container.bottom() - height_, container.width(), height_);
    QLinearGradient gradient(QPointF(band.center().x(), isTop_ ? band.top() : band.bottom()),
                             QPointF(band.center().x(), isTop_ ? band.bottom() : band.top()));
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::transparent);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillRect(band, gradient);
    painter.restore();
}

QImage ScrollMaskView::fadeMask(QSize size, double band) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    QRectF area(QPointF(0, 0), QSizeF(size));
    ScrollMaskView(true, band).paint(painter, area);
    ScrollMaskView(false, band).paint(painter, area);
    return mask;
}
