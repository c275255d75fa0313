#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>

// One fading band of the card list's mask: a gradient from black at the band's outer
// edge to transparent at its inner edge, drawn with destination-out, so it erases the
// mask below it in proportion to its own opacity.
class ScrollMaskView {
public:
    ScrollMaskView(bool isTop, double height) : isTop_(isTop), height_(height) {}

    bool isTop() const { return isTop_; }
    double height() const { return height_; }

    // Draws the band at the top or the bottom edge of the container.
    void paint(QPainter& painter, const QRectF& container) const;

    // The card list's mask: fully visible, with a band of `band` at the top and at the
    // bottom. Its alpha channel is the visibility.
    static QImage fadeMask(QSize size, double band);

private:
    bool isTop_;
    double height_;
};
