/*
 * Draws the percentage bar and glides its fill between values. setPercent stores the new percent
 * at once for the label. While the bar is visible it then runs a 100 ms linear animation from the
 * fill now drawn to the new fraction; while hidden it jumps straight there. The animation's
 * valueChanged writes shownFraction_ and repaints. paintEvent clips to the rounded track,
 * multiplies the track colour over what lies beneath, fills the share as its own rounded shape,
 * and prints the label unclipped over both.
 */
#include "views/common/ProgressBarView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "views/Color.h"
#include "views/Fonts.h"

namespace {
constexpr double kCornerRadius = 20;

// For the 10-high bar the radius is min(20, 5, width/2) = 5, so both ends are half circles; a fill
// only 6 wide gets radius 3.
QPainterPath rounded(const QRectF& rect) {
    // A radius beyond half the shorter side is limited to it, as round ends.
    double radius = std::min({kCornerRadius, rect.height() / 2, rect.width() / 2});
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}
}  // namespace

ProgressBarView::ProgressBarView(double percent, QWidget* parent)
    : QWidget(parent), percent_(percent), shownFraction_(fillFraction(percent)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(10);
    animation_.setDuration(100);
    animation_.setEasingCurve(QEasingCurve::Linear);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shownFraction_ = v.toDouble();
        update();
    });
}

QString ProgressBarView::labelText(double percent) { return QString::asprintf("%.2f", percent) + QStringLiteral(" %"); }

double ProgressBarView::fillFraction(double percent) {
    if (std::isnan(percent)) return 0;
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

void ProgressBarView::setPercent(double percent) {
    // NaN never equals itself, so the second test is what makes NaN followed by NaN count as
    // unchanged; without it every NaN update would restart the animation.
    const bool changed = !(percent == percent_ || (std::isnan(percent) && std::isnan(percent_)));
    percent_ = percent;
    if (!changed) return;
    animation_.stop();
    // The glide starts from the fraction now drawn rather than from the old percent, so a change
    // during a glide continues from where the fill stands.
    animation_.setStartValue(shownFraction_);
    animation_.setEndValue(fillFraction(percent));
    if (isVisible()) {
        animation_.start();
    } else {
        // A hidden bar has no frames to show, so it takes the end value at once and is already
        // settled when it appears.
        shownFraction_ = fillFraction(percent);
    }
    update();
}

void ProgressBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = rect();
    painter.setClipPath(rounded(bar));
    // The track darkens what lies beneath it.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(bar, Palette::qcolor(Palette::track));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // At 0 percent, or for NaN, the width is 0 and no fill is painted.
    const double fillWidth = bar.width() * std::clamp(shownFraction_, 0.0, 1.0);
    if (fillWidth > 0) painter.fillPath(rounded(QRectF(bar.topLeft(), QSizeF(fillWidth, bar.height()))), Palette::qcolor(Palette::accent));
    // Clipping is turned off so the centred label is not cut by the rounded track.
    painter.setClipping(false);
    painter.setPen(Qt::white);
    painter.setFont(Fonts::font(Fonts::medium, 8));
    painter.drawText(bar, Qt::AlignCenter, labelText(percent_));
}
