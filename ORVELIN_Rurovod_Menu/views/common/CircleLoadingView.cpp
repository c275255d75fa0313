/*
 * Draws a full track circle and a short accent arc turned about the centre, repainting every 16 ms
 * while it turns. The angle comes from an elapsed-time clock passed through rotation, so late
 * frames do not slow the turn. updateTicking keeps the timer running only while the widget is
 * visible, animation is enabled, and the ring is either not fully transparent or fading. showEvent
 * switches animation on at the first show if the constructor did not.
 */
#include "views/common/CircleLoadingView.h"

#include <QPainter>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "views/Color.h"

CircleLoadingView::CircleLoadingView(bool isAnimationEnabled, double duration, QWidget* parent)
    : QWidget(parent), isAnimationEnabled_(isAnimationEnabled), duration_(duration) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_.setInterval(16);
    connect(&ticker_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    fade_.setDuration(100);
    fade_.setEasingCurve(QEasingCurve::Linear);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        updateTicking();
        update();
    });
    connect(&fade_, &QVariantAnimation::finished, this, [this] { updateTicking(); });
}

// A 40-pixel frame gives 5; a 10-pixel frame gives 1.25, raised to 2.
double CircleLoadingView::strokeWidth(double frameWidth) { return std::max(0.125 * frameWidth, 2.0); }

double CircleLoadingView::rotation(double seconds, double duration) {
    // A zero, negative or NaN duration fails this test and leaves the arc unturned.
    if (!(duration > 0)) return 0;
    // One and a half seconds into a one-second turn gives phase 0.5, eased to 0.5, so the arc
    // stands at pi.
    double phase = std::fmod(seconds, duration) / duration;
    // Ease in and out: the standard cubic curve of the toolkit's ease-in-out.
    double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(phase);
    return 2 * std::numbers::pi * eased;
}

void CircleLoadingView::setOpacity(double opacity, bool animated) {
    fade_.stop();
    // Fades only when asked, while on screen and when the value actually changes; otherwise the
    // value is set at once, and the stop above has already cancelled any running fade.
    if (animated && isVisible() && opacity != opacity_) {
        fade_.setStartValue(opacity_);
        fade_.setEndValue(opacity);
        fade_.start();
        // Called after start, so a fade up from zero counts as seen and the timer runs.
        updateTicking();
        return;
    }
    opacity_ = opacity;
    updateTicking();
    update();
}

void CircleLoadingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!isAnimationEnabled_) {
        isAnimationEnabled_ = true;
        clock_.start();
    }
    updateTicking();
}

void CircleLoadingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicking();
}

void CircleLoadingView::updateTicking() {
    const bool seen = isVisible() && (opacity_ > 0 || fade_.state() == QAbstractAnimation::Running);
    if (seen && isAnimationEnabled_) {
        if (!clock_.isValid()) clock_.start();
        if (!ticker_.isActive()) ticker_.start();
    } else {
        ticker_.stop();
    }
}

void CircleLoadingView::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const double stroke = strokeWidth(width());
    // In an 80 by 60 widget the circle is 28 across at (26, 16); the stroke follows the width, not
    // the circle.
    const double side = std::max(0.0, std::min(width(), height()) - 2 * kPadding);
    const QRectF circle(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));

    QPen track(Palette::qcolor(Palette::track), stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    track.setMiterLimit(10);
    painter.setPen(track);
    painter.drawEllipse(circle);

    // The arc is the last tenth of the outline (from 0.9 to 1.0, starting at three o'clock
    // and running clockwise), turned about the centre.
    double angle = isAnimationEnabled_ && clock_.isValid() ? rotation(clock_.elapsed() / 1000.0, duration_) : 0;
    painter.translate(circle.center());
    painter.rotate(angle * 180 / std::numbers::pi);
    painter.translate(-circle.center());
    QPen arc(Palette::qcolor(Palette::accent), stroke, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    arc.setMiterLimit(10);
    painter.setPen(arc);
    // Clockwise from three o'clock by 324 degrees is 36 degrees counter-clockwise of it.
    painter.drawArc(circle, 0, 36 * 16);
}
