/*
 * Draws a ring of twelve spokes whose darkness steps round by one spoke each tick. A timer
 * advances the phase and repaints. updateTicking, called on show, hide and opacity changes, runs
 * the timer only while the widget is visible with opacity above zero.
 */
#include "views/common/ActivityIndicatorView.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicatorView::ActivityIndicatorView(double scale, QWidget* parent) : QWidget(parent), scale_(scale) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 1000 / 12 is 83 ms in integer division, so a full round takes about a second.
    ticker_.setInterval(1000 / kSpokes);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % kSpokes;
        update();
    });
}

void ActivityIndicatorView::setOpacity(double opacity) {
    opacity_ = opacity;
    updateTicking();
    update();
}

void ActivityIndicatorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTicking();
}

void ActivityIndicatorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicking();
}

void ActivityIndicatorView::updateTicking() {
    if (isVisible() && opacity_ > 0) {
        if (!ticker_.isActive()) ticker_.start();
    } else {
        ticker_.stop();
    }
}

void ActivityIndicatorView::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale_, scale_);
    const double outer = kNaturalSize / 2.0;
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is darkest; the ones behind it fade out.
        int age = (phase_ - i + kSpokes) % kSpokes;
        // Age 0 gets alpha 200 and age 11 gets 40; age 1 gets 40 + 10 * 160 / 11 = 185 in integer
        // arithmetic.
        QColor color(0, 0, 0, 40 + (kSpokes - 1 - age) * 160 / (kSpokes - 1));
        QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / kSpokes);
        // Each spoke runs from 45 to 95 percent of the half-size, 3.6 to 7.6 units before the
        // scale, which widens the pen too.
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.95));
        painter.restore();
    }
}
