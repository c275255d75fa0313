/*
 * Draws the doughnut and animates data changes. setData takes the drawn shares as the start, then
 * starts the glide. The glide's callback, step, moves each share toward fractions of the new data.
 * step repaints only the ring's bounds, and only when the arcs, stroke or bounds differ from the
 * last request, and it always emits drawn. paintEvent strokes the current arcs with flat caps
 * along ringCircle.
 */
#include "views/charts/DoughnutChartView.h"

#include <QHideEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

DoughnutChartView::DoughnutChartView(QWidget* parent)
    : QWidget(parent), glide_([this](double progress) { step(progress); }) {
    // Mouse events pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::vector<double> DoughnutChartView::fractions(const std::vector<DoughnutSegment>& segments) {
    std::vector<double> out;
    double given = 0;  // the segments as they come
    double sum = 0;    // without the parts below zero
    for (const auto& segment : segments) {
        double value = std::isfinite(segment.value) ? segment.value : 0.0;
        given += value;
        out.push_back(std::max(0.0, value));
        sum += out.back();
    }
    // Empty means the signed total is at most zero, even if a positive part exists. For example,
    // {3, -5} gives {0, 0}, {5, -1} gives {1, 0}, and {3, 1} gives {0.75, 0.25}.
    const bool empty = !(given > 0) || !(sum > 0) || !std::isfinite(sum);
    for (double& value : out) value = empty ? 0.0 : value / sum;
    return out;
}

void DoughnutChartView::setData(const DoughnutChartData& data) {
    data_ = data;
    from_ = shown_;
    // Added segments start at share 0 and so sweep in; segments that are gone are dropped from the
    // start.
    from_.resize(data_.segments.size(), 0.0);
    glide_.stop();
    // A length of zero or less jumps straight to the new shares.
    if (data_.animationMilliseconds <= 0) {
        step(1.0);
        return;
    }
    // The glide expects its caller to have drawn progress 0 already.
    step(0.0);
    glide_.start(data_.animationMilliseconds, travel());
}

double DoughnutChartView::travel() const {
    // An infinite travel tells the glide to draw one frame per display frame.
    if (!isVisible() || width() <= 0 || height() <= 0) return std::numeric_limits<double>::infinity();
    const auto target = fractions(data_.segments);
    double from = 0, to = 0, farthest = 0;
    // Running sums give each segment's end point; the farthest-moving end sets the travel. For
    // example, shares going from {0.5, 0.5} to {0.75, 0.25} on a 100-pixel-wide chart move the
    // boundary 0.25 × 2π × 50 ≈ 78.5 pixels at ratio 1.
    for (std::size_t i = 0; i < target.size(); ++i) {
        from += from_[i];
        to += target[i];
        farthest = std::max(farthest, std::abs(to - from));
    }
    const double outerRadius = std::min(width(), height()) / 2.0;
    return farthest * 2 * M_PI * outerRadius * devicePixelRatioF();
}

void DoughnutChartView::step(double progress) {
    const auto target = fractions(data_.segments);
    shown_.resize(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) shown_[i] = from_[i] + (target[i] - from_[i]) * progress;
    // A glide starts from what is drawn: its first frame, and shares that stay, change no
    // pixel.
    const auto arcs = this->arcs();
    const bool same = drawnArcs_ && drawnStroke_ == data_.strokeWidth && drawnRing_ == ringBounds() &&
                      std::equal(arcs.begin(), arcs.end(), drawnArcs_->begin(), drawnArcs_->end(), [](const Arc& a, const Arc& b) {
                          return a.start == b.start && a.span == b.span && a.color == b.color;
                      });
    if (!same) {
        drawnArcs_ = arcs;
        drawnStroke_ = data_.strokeWidth;
        drawnRing_ = ringBounds();
        // The ring is all that moves; the chart is wider than it.
        update(ringBounds());
    }
    // Also unchanged: the shadow, which lags within a glide, follows its end.
    emit drawn();
}

QRectF DoughnutChartView::ringCircle() const {
    // Shrinking by one stroke lets the stroke's outer edge touch the frame. For example, 200×160
    // with stroke 30 gives a 130-pixel circle at (35, 15).
    const double diameter = std::min(width(), height()) - data_.strokeWidth;
    return QRectF(QPointF((width() - diameter) / 2, (height() - diameter) / 2), QSizeF(diameter, diameter));
}

QRect DoughnutChartView::ringBounds() const {
    // Half the stroke plus one pixel of antialiasing, clipped to the widget.
    const double reach = data_.strokeWidth / 2 + 1;
    return ringCircle().adjusted(-reach, -reach, reach, reach).toAlignedRect() & rect();
}

std::vector<DoughnutChartView::Arc> DoughnutChartView::arcs() const {
    std::vector<Arc> out;
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
    double start = 90.0;
    for (std::size_t i = 0; i < shown_.size() && i < data_.segments.size(); ++i) {
        // A share of 0.25 at start 90° gives the arc (1440, -1440); the negative span runs
        // clockwise, and the next segment starts at 0°.
        const double span = shown_[i] * 360.0;
        if (span > 0 && data_.segments[i].color.alpha() > 0)
            out.push_back({int(std::lround(start * 16)), -int(std::lround(span * 16)), data_.segments[i].color});
        // The start advances even for a skipped arc, so later segments keep their places.
        start -= span;
    }
    return out;
}

void DoughnutChartView::hideEvent(QHideEvent* event) {
    // Hiding mid-glide jumps to the final shares, so the next setData starts from them rather than
    // from a frozen midpoint.
    if (isAnimating()) {
        glide_.stop();
        step(1.0);
    }
    QWidget::hideEvent(event);
}

void DoughnutChartView::paintEvent(QPaintEvent*) {
    const QRectF ring = ringCircle();
    // Nothing is drawn when the stroke is as wide as the chart's smaller side or wider.
    if (ring.width() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Arc& arc : arcs()) {
        painter.setPen(QPen(arc.color, data_.strokeWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, arc.start, arc.span);
    }
}
