#include "views/charts/LineChartView.h"

#include <QHideEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "views/Color.h"
#include "views/Fonts.h"

namespace {

// The old drawing lined up with the new series at its newest end: a history that gained
// or lost its oldest value keeps its recent points in place.
std::vector<double> alignedAtEnd(const std::vector<double>& old, std::size_t count, double fallback) {
    std::vector<double> out(count, fallback);
    if (old.empty()) return out;
    const auto shift = std::ptrdiff_t(count) - std::ptrdiff_t(old.size());
    for (std::size_t j = 0; j < count; ++j) {
        std::ptrdiff_t i = std::ptrdiff_t(j) - shift;
        out[j] = old[std::size_t(std::clamp<std::ptrdiff_t>(i, 0, std::ptrdiff_t(old.size()) - 1))];
    }
    return out;
}

QPen penOf(const QColor& color, const LineChartStroke& stroke) {
    QPen pen(color, stroke.width, Qt::SolidLine, stroke.cap, stroke.join);
    pen.setMiterLimit(stroke.miterLimit);
    return pen;
}

}  // namespace

LineChartView::LineChartView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(QEasingCurve::Linear);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { step(v.toDouble()); });
}

std::pair<double, double> LineChartView::valueRange(const std::vector<double>& values, double bottom, double top) {
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        bottom = std::min(bottom, v);
        top = std::max(top, v);
    }
    return {bottom, top};
}

void LineChartView::setData(const LineChartData& data) {
    const auto range = valueRange(data.values, data.axisBottom, data.axisTop);
    const bool wasEmpty = !hasShown_ || shown_.size() < 2;
    // A first line rises from the bottom of the axis; later ones start from what is drawn.
    from_ = wasEmpty ? std::vector<double>(data.values.size(), range.first)
                     : alignedAtEnd(shown_, data.values.size(), range.first);
    fromRange_ = wasEmpty ? range : shownRange_;
    data_ = data;
    hasShown_ = true;
    animation_.stop();
    if (data_.values.size() < 2 || data_.animationMilliseconds <= 0) {
        step(1.0);
        return;
    }
    animation_.setDuration(data_.animationMilliseconds);
    step(0.0);
    animation_.start();
}

void LineChartView::setTopLine(std::optional<LineChartTopLine> topLine) {
    topLine_ = std::move(topLine);
    update();
}

const QImage& LineChartView::gridLayer() {
    const auto& grid = data_.grid;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (gridLayer_.size() == pixels && gridLayer_.devicePixelRatio() == ratio &&
        gridLayerGrid_.verticalLines == grid.verticalLines && gridLayerGrid_.horizontalLines == grid.horizontalLines &&
        gridLayerGrid_.lineWidth == grid.lineWidth && gridLayerGrid_.color.rgb() == grid.color.rgb())
        return gridLayer_;
    gridLayerGrid_ = grid;
    gridLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    gridLayer_.setDevicePixelRatio(ratio);
    gridLayer_.fill(Qt::transparent);
    QPainter painter(&gridLayer_);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor opaque = grid.color;
    opaque.setAlpha(255);
    painter.setPen(QPen(opaque, grid.lineWidth, Qt::SolidLine, Qt::FlatCap));
    const QRectF area = rect();
    for (int i = 0; grid.verticalLines > 1 && i < grid.verticalLines; ++i) {
        double x = area.left() + (area.width() - grid.lineWidth) * i / (grid.verticalLines - 1) + grid.lineWidth / 2;
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (int j = 0; grid.horizontalLines > 1 && j < grid.horizontalLines; ++j) {
        double y = area.top() + (area.height() - grid.lineWidth) * j / (grid.horizontalLines - 1) + grid.lineWidth / 2;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    return gridLayer_;
}

void LineChartView::step(double progress) {
    const auto target = valueRange(data_.values, data_.axisBottom, data_.axisTop);
    shown_.resize(data_.values.size());
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        double to = std::isfinite(data_.values[i]) ? data_.values[i] : target.first;
        double from = i < from_.size() && std::isfinite(from_[i]) ? from_[i] : to;
        shown_[i] = from + (to - from) * progress;
    }
    shownRange_ = {fromRange_.first + (target.first - fromRange_.first) * progress,
                   fromRange_.second + (target.second - fromRange_.second) * progress};
    update();
}

void LineChartView::hideEvent(QHideEvent* event) {
    // Nobody sees the glide: end it where it was going.
    if (isAnimating()) {
        animation_.stop();
        step(1.0);
    }
    QWidget::hideEvent(event);
}

QPolygonF LineChartView::linePoints(const QRectF& area) const {
    QPolygonF points;
    const double span = shownRange_.second - shownRange_.first;
    const std::size_t n = shown_.size();
    for (std::size_t i = 0; i < n; ++i) {
        double x = area.left() + area.width() * double(i) / double(n - 1);
        double fraction = span > 0 ? (shown_[i] - shownRange_.first) / span : 0;
        points << QPointF(x, area.bottom() - fraction * area.height());
    }
    return points;
}

void LineChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();

    // The grid lies behind the area; lines on the edges included. Translucent lines cost
    // the raster engine a hundred times what opaque ones do, and the grid is drawn with
    // every frame of a glide: it is drawn opaque once and laid on at its opacity.
    if (data_.grid.color.alpha() > 0) {
        painter.save();
        painter.setOpacity(data_.grid.color.alphaF());
        painter.drawImage(QPointF(0, 0), gridLayer());
        painter.restore();
    }

    if (shown_.size() < 2) {
        painter.setPen(Palette::qcolor(Palette::text));
        painter.setFont(Fonts::font(Fonts::medium, 12));
        painter.drawText(area, Qt::AlignCenter, data_.noDataText);
        return;
    }

    // The value axis stops half the top line's width short of both edges, so that a line
    // resting on the axis top or at its bottom is drawn whole, not cut along its middle.
    const double inset = topLine_ ? topLine_->stroke.width / 2 : 0;
    const QPolygonF line = linePoints(area.adjusted(0, inset, 0, -inset));
    QPainterPath fill;
    fill.moveTo(line.first().x(), area.bottom());
    for (const QPointF& p : line) fill.lineTo(p);
    fill.lineTo(line.last().x(), area.bottom());
    fill.closeSubpath();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, data_.gradientTop);
    gradient.setColorAt(1, data_.gradientBottom);
    painter.fillPath(fill, gradient);

    if (topLine_) {
        painter.setPen(penOf(topLine_->color, topLine_->stroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
}
