#include "views/charts/LineChartView.h"

#include <QHideEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/ImageInRegion.h"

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

// The part of a polygon between two vertical lines, cut along them (Sutherland-Hodgman):
// inside the band every point keeps its winding number.
QPolygonF betweenColumns(const QPolygonF& polygon, double left, double right) {
    auto cut = [](const QPolygonF& in, double x, bool keepRight) {
        QPolygonF out;
        const auto n = in.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& a = in[i];
            const QPointF& b = in[(i + 1) % n];
            const bool aIn = keepRight ? a.x() >= x : a.x() <= x;
            const bool bIn = keepRight ? b.x() >= x : b.x() <= x;
            if (aIn) out << a;
            if (aIn != bIn) out << QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        }
        return out;
    };
    return cut(cut(polygon, left, true), right, false);
}

// The part of a shape above a horizontal line (a whole device-pixel row): the pixels
// above it are covered as by the whole shape.
QPainterPath aboveRow(const QPainterPath& shape, double y) {
    QPainterPath out;
    out.setFillRule(shape.fillRule());
    for (const QPolygonF& polygon : shape.toSubpathPolygons()) {
        QPolygonF part;
        const auto n = polygon.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& a = polygon[i];
            const QPointF& b = polygon[(i + 1) % n];
            if (a.y() <= y) part << a;
            if ((a.y() <= y) != (b.y() <= y)) part << QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        }
        if (part.size() < 3) continue;
        out.addPolygon(part);
        out.closeSubpath();
    }
    return out;
}

// Widens each band's rows to take in the polygon's edges that cross it: a polygon within a
// band of columns lies between the highest and lowest points of its edges there.
void spreadOverBands(const QPolygonF& polygon, double bandWidth, std::vector<double>& tops, std::vector<double>& bottoms) {
    const auto n = polygon.size();
    const int bands = int(tops.size());
    for (qsizetype i = 0; i < n; ++i) {
        QPointF a = polygon[i], b = polygon[(i + 1) % n];
        if (a.x() > b.x()) std::swap(a, b);
        const int first = std::clamp(int(std::floor(a.x() / bandWidth)), 0, bands - 1);
        const int last = std::clamp(int(std::floor(b.x() / bandWidth)), 0, bands - 1);
        for (int band = first; band <= last; ++band) {
            // The edge's part inside the band (one pixel more on either side, which
            // the update's rounding to whole pixels may take in).
            const double left = std::max(a.x(), band * bandWidth - 1), right = std::min(b.x(), (band + 1) * bandWidth + 1);
            auto yAt = [&](double x) { return b.x() > a.x() ? a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()) : a.y(); };
            const double y0 = left <= right ? yAt(left) : a.y(), y1 = left <= right ? yAt(right) : b.y();
            tops[band] = std::min({tops[band], y0, y1});
            bottoms[band] = std::max({bottoms[band], y0, y1});
            if (b.x() == a.x()) {
                tops[band] = std::min(tops[band], b.y());
                bottoms[band] = std::max(bottoms[band], b.y());
            }
        }
    }
}

}  // namespace

// Qt's antialiasing rasteriser starts with a small pool of cells and, when one row of a
// shape needs more, starts over with a pool twice the size: a line across the whole chart
// does that at every frame, which costs 2-6x the drawing itself. Cut at whole device-pixel
// columns, each strip covers its pixels as the whole shape does. A shape with curves
// (round joins or caps) stays whole: flattened by us, its edges would move.
std::map<int, QPainterPath> LineChartView::columnStrips(const QPainterPath& shape, qreal devicePixelRatio) {
    std::map<int, QPainterPath> strips;
    const QRectF bounds = shape.boundingRect();
    if (bounds.isEmpty()) return strips;
    const qreal width = kStripPixels / devicePixelRatio;
    for (int i = 0; i < shape.elementCount(); ++i)
        if (shape.elementAt(i).type == QPainterPath::CurveToElement) {
            strips.emplace(int(std::floor(bounds.left() / width)), shape);
            return strips;
        }
    const QList<QPolygonF> polygons = shape.toSubpathPolygons();
    const int last = int(std::floor(bounds.right() / width));
    for (int column = int(std::floor(bounds.left() / width)); column <= last; ++column) {
        QPainterPath piece;
        piece.setFillRule(shape.fillRule());
        for (const QPolygonF& polygon : polygons) {
            QPolygonF part = betweenColumns(polygon, column * width, (column + 1) * width);
            if (part.size() < 3) continue;
            piece.addPolygon(part);
            piece.closeSubpath();
        }
        if (!piece.isEmpty()) strips.emplace(column, std::move(piece));
    }
    return strips;
}

LineChartView::LineChartView(QWidget* parent) : QWidget(parent), glide_([this](double progress) { step(progress); }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    // Other colours change every pixel of the area.
    if (data.gradientTop != data_.gradientTop || data.gradientBottom != data_.gradientBottom) edges_.clear();
    const auto range = valueRange(data.values, data.axisBottom, data.axisTop);
    const bool wasEmpty = !hasShown_ || shown_.size() < 2;
    // A first line rises from the bottom of the axis; later ones start from what is drawn.
    from_ = wasEmpty ? std::vector<double>(data.values.size(), range.first)
                     : alignedAtEnd(shown_, data.values.size(), range.first);
    fromRange_ = wasEmpty ? range : shownRange_;
    data_ = data;
    hasShown_ = true;
    glide_.stop();
    if (data_.values.size() < 2 || data_.animationMilliseconds <= 0) {
        step(1.0);
        return;
    }
    step(0.0);
    glide_.start(data_.animationMilliseconds, travel());
}

double LineChartView::travel() const {
    // Before the chart has its size, how far it moves is not known.
    if (!isVisible() || height() <= 0) return std::numeric_limits<double>::infinity();
    const auto target = valueRange(data_.values, data_.axisBottom, data_.axisTop);
    auto fraction = [](double v, std::pair<double, double> range) {
        const double span = range.second - range.first;
        return span > 0 ? (v - range.first) / span : 0.0;
    };
    double farthest = 0;
    for (std::size_t i = 0; i < data_.values.size(); ++i) {
        double to = std::isfinite(data_.values[i]) ? data_.values[i] : target.first;
        double from = i < from_.size() && std::isfinite(from_[i]) ? from_[i] : to;
        farthest = std::max(farthest, std::abs(fraction(to, target) - fraction(from, fromRange_)));
    }
    return farthest * height() * devicePixelRatioF();
}

void LineChartView::setTopLine(std::optional<LineChartTopLine> topLine) {
    topLine_ = std::move(topLine);
    buildFrame();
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
    // A glide starts from what is drawn: its first frame, and a history that keeps its
    // values, change no pixel.
    if (!edges_.empty() && frameSize_ == size() && frameRatio_ == devicePixelRatioF() && shown_ == frameValues_ &&
        shownRange_ == frameRange_)
        return;
    // A frame repaints only what it changes: the rows between the line's old and new
    // edge, band by band; the gradient below and the grid above stay as they are.
    const std::vector<EdgeBand> before = std::move(edges_);
    const QSize sizeBefore = frameSize_;
    buildFrame();
    if (!before.empty() && !edges_.empty() && sizeBefore == frameSize_) update(changedBetween(before, edges_));
    else update();
}

namespace {

// The union of rectangles, halves first: added one at a time, each addition costs the
// size of the region built so far.
QRegion unitedRects(const std::vector<QRect>& rects, std::size_t begin, std::size_t end) {
    if (end - begin == 1) return QRegion(rects[begin]);
    const std::size_t middle = begin + (end - begin) / 2;
    return unitedRects(rects, begin, middle).united(unitedRects(rects, middle, end));
}

}  // namespace

QRegion LineChartView::changedBetween(const std::vector<EdgeBand>& before, const std::vector<EdgeBand>& after) const {
    std::vector<QRect> rects;
    // The pixels the bands of each rectangle take themselves.
    std::vector<qint64> covered;
    const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    const double bandWidth = kEdgeBandPixels / frameRatio_;
    for (std::size_t band = 0; band < before.size() && band < after.size(); ++band) {
        const double top = std::min(before[band].top, after[band].top);
        const double bottom = std::max(before[band].bottom, after[band].bottom);
        if (!(top <= bottom)) continue;
        const int left = int(std::floor(band * bandWidth));
        const int right = int(std::ceil((band + 1) * bandWidth));
        const int y0 = int(std::floor(top)) - 1, y1 = int(std::ceil(bottom)) + 1;
        const QRect rect = QRect(left, y0, right - left, y1 - y0) & this->rect();
        if (rect.isEmpty()) continue;
        // Neighbouring bands of about the same rows make one rectangle: every rectangle of
        // a repaint is a blend, a copy and a request to the X server of its own, and a
        // line's bands mostly overlap. A quarter more pixels than the bands' at most.
        if (!rects.empty() && rects.back().right() + 1 >= rect.left()) {
            const QRect hull = rects.back() | rect;
            if (4 * area(hull) <= 5 * (covered.back() + area(rect))) {
                rects.back() = hull;
                covered.back() += area(rect);
                continue;
            }
        }
        rects.push_back(rect);
        covered.push_back(area(rect));
    }
    return rects.empty() ? QRegion() : unitedRects(rects, 0, rects.size());
}

void LineChartView::buildFrame() {
    frame_.clear();
    edges_.clear();
    frameSize_ = size();
    frameRatio_ = devicePixelRatioF();
    frameValues_ = shown_;
    frameRange_ = shownRange_;
    if (shown_.size() < 2 || size().isEmpty()) return;
    const Shapes shapes = shapesAt(rect());
    const qreal ratio = devicePixelRatioF();
    {
        const double bandWidth = kEdgeBandPixels / ratio;
        const int bands = int(std::ceil(width() / bandWidth));
        std::vector<double> tops(bands, std::numeric_limits<double>::infinity());
        std::vector<double> bottoms(bands, -std::numeric_limits<double>::infinity());
        // The top line covers the area's upper edge; without one that edge is the line.
        if (!shapes.topLine.isEmpty()) {
            for (const QPolygonF& polygon : shapes.topLine.toSubpathPolygons())
                spreadOverBands(polygon, bandWidth, tops, bottoms);
        } else {
            QPolygonF line = shapes.area.toFillPolygon();
            // The area's outline without its sides and bottom: the line from point to point.
            if (line.size() > 3) line = line.mid(1, line.size() - 3);
            for (qsizetype i = 0; i + 1 < line.size(); ++i)
                spreadOverBands(QPolygonF{line[i], line[i + 1]}, bandWidth, tops, bottoms);
        }
        edges_.resize(std::size_t(bands));
        for (int band = 0; band < bands; ++band) edges_[std::size_t(band)] = {tops[band], bottoms[band]};
    }
    std::map<int, Strip> strips;
    for (auto& [column, piece] : columnStrips(shapes.area, ratio)) strips[column].area = std::move(piece);
    for (auto& [column, piece] : columnStrips(shapes.topLine, ratio)) strips[column].topLine = std::move(piece);
    const qreal width = kStripPixels / ratio;
    for (auto& [column, strip] : strips) {
        QRectF bounds = strip.area.boundingRect() | strip.topLine.boundingRect();
        // The strip's whole columns (all of a shape kept whole) and a pixel of
        // antialiasing above and below.
        const int left = int(std::floor(std::min(column * width, bounds.left())));
        const int right = int(std::ceil(std::max((column + 1) * width, bounds.right())));
        const int top = int(std::floor(bounds.top())) - 1;
        const int bottom = int(std::ceil(bounds.bottom())) + 1;
        strip.rows = QRect(left, top, right - left, bottom - top) & rect();
        frame_.push_back(std::move(strip));
    }
}

LineChartView::Shapes LineChartView::shapesAt(const QRectF& area) const {
    Shapes shapes;
    // The value axis stops half the top line's width short of both edges, so that a line
    // resting on the axis top or at its bottom is drawn whole, not cut along its middle.
    const double inset = topLine_ ? topLine_->stroke.width / 2 : 0;
    const QPolygonF line = linePoints(area.adjusted(0, inset, 0, -inset));
    shapes.area.moveTo(line.first().x(), area.bottom());
    for (const QPointF& p : line) shapes.area.lineTo(p);
    shapes.area.lineTo(line.last().x(), area.bottom());
    shapes.area.closeSubpath();
    if (topLine_) {
        QPainterPath path;
        path.addPolygon(line);
        shapes.topLine = QPainterPathStroker(penOf(topLine_->color, topLine_->stroke)).createStroke(path);
    }
    return shapes;
}

void LineChartView::resizeEvent(QResizeEvent* event) {
    // Qt repaints all of a resized widget.
    buildFrame();
    QWidget::resizeEvent(event);
}

void LineChartView::hideEvent(QHideEvent* event) {
    // Nobody sees the glide: end it where it was going.
    if (isAnimating()) {
        glide_.stop();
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

void LineChartView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();

    // The grid lies behind the area; lines on the edges included. Translucent lines cost
    // the raster engine a hundred times what opaque ones do, and the grid is drawn with
    // every frame of a glide: it is drawn opaque once and laid on at its opacity.
    if (data_.grid.color.alpha() > 0) {
        painter.save();
        painter.setOpacity(data_.grid.color.alphaF());
        drawImageInRegion(painter, event->region(), gridLayer());
        painter.restore();
    }

    if (shown_.size() < 2) {
        painter.setPen(Palette::qcolor(Palette::text));
        painter.setFont(Fonts::font(Fonts::medium, 12));
        painter.drawText(area, Qt::AlignCenter, data_.noDataText);
        return;
    }

    if (frameSize_ != size() || frameRatio_ != devicePixelRatioF()) buildFrame();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, data_.gradientTop);
    gradient.setColorAt(1, data_.gradientBottom);
    const qreal ratio = devicePixelRatioF();
    for (const Strip& strip : frame_) {
        if (!event->region().intersects(strip.rows)) continue;
        if (!strip.area.isEmpty()) {
            // A frame repaints the rows about the line; the area below reaches the chart's
            // bottom, and Qt rasterises all of a shape, whatever the clip keeps.
            const double below = std::ceil(((event->region() & strip.rows).boundingRect().bottom() + 1) * ratio) / ratio;
            painter.fillPath(below < strip.rows.bottom() - 2 ? aboveRow(strip.area, below) : strip.area, gradient);
        }
        if (!strip.topLine.isEmpty()) painter.fillPath(strip.topLine, topLine_->color);
    }
}
