/*
 * Keeps each fade band over one end of the card list and paints it from a cached image. follow()
 * moves the band with the list and shows it only while content lies beyond that end; it runs on
 * scroll, on range changes, and on the list's moves and resizes. layer() redraws the cached image
 * only when the size, pixel ratio or offset within the background changes.
 */
#include "views/ScrollMaskView.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "views/ImageInRegion.h"
#include "views/PopoverBackground.h"

ScrollMaskView::ScrollMaskView(bool isTop, double height, QScrollArea* list, QWidget* background)
    : QWidget(background), isTop_(isTop), height_(height), list_(list), background_(background) {
    // Hover and clicks pass through the band to the cards below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    list->installEventFilter(this);
    QScrollBar* bar = list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ScrollMaskView::follow);
    // A change of range (cards growing or shrinking) can also change whether the list sits at its
    // ends.
    connect(bar, &QScrollBar::rangeChanged, this, &ScrollMaskView::follow);
    follow();
}

bool ScrollMaskView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) follow();
    return QWidget::eventFilter(watched, event);
}

void ScrollMaskView::follow() {
    if (!list_) return;
    const QRect area = list_->geometry();
    const int band = int(std::ceil(height_));
    // For a list spanning y 60 to 299 with a band of 10, the bottom band covers y 290 to 299.
    setGeometry(area.left(), isTop_ ? area.top() : area.bottom() + 1 - band, area.width(), band);
    const QScrollBar* bar = list_->verticalScrollBar();
    const bool away = isTop_ ? bar->value() > bar->minimum() : bar->value() < bar->maximum();
    setVisible(away && !area.isEmpty());
    // Raised so it stays above the list, which is a sibling under the same parent.
    if (away) raise();
}

// The background under the band, faded by the band's gradient: made once per place and size.
const QImage& ScrollMaskView::layer() {
    const qreal ratio = devicePixelRatioF();
    // The offset places the band inside the parent's gradient, so the band matches the pixels
    // around it.
    const QPoint offset = mapTo(background_, QPoint(0, 0));
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (layer_.size() == pixels && layer_.devicePixelRatio() == ratio && layerOffset_ == offset) return layer_;
    layerOffset_ = offset;
    layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    layer_.setDevicePixelRatio(ratio);
    layer_.fill(Qt::transparent);
    QPainter painter(&layer_);
    const QRectF whole = QRectF(background_->rect()).translated(-offset);
    // The whole parent's gradient is drawn shifted by the offset, then cut to the band.
    painter.fillRect(rect(), popoverBackground(whole, background_->layoutDirection()));
    const QRectF band(0, isTop_ ? 0 : height() - height_, width(), height_);
    // The fade starts black at the outer edge and ends clear at the inner one; when the height has
    // a fraction, the band's image is rounded up and the gradient is laid against the outer edge.
    QLinearGradient fade(QPointF(band.center().x(), isTop_ ? band.top() : band.bottom()),
                         QPointF(band.center().x(), isTop_ ? band.bottom() : band.top()));
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    // DestinationIn multiplies the background's alpha by the fade's, so it goes from opaque at the
    // outer edge to clear at the inner one.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(rect(), fade);
    return layer_;
}

void ScrollMaskView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    drawImageInRegion(painter, event->region(), layer());
}
