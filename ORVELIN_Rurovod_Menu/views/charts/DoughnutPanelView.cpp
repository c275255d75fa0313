#include "views/charts/DoughnutPanelView.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "views/Color.h"
#include "views/ImageInRegion.h"
#include "views/charts/DoughnutChartView.h"

// Qt's blur of an image, the one its drop-shadow effect uses; exported by Qt Widgets.
void qt_blurImage(QPainter* painter, QImage& image, qreal radius, bool quality, bool alphaOnly, int transposed = 0);

namespace {
constexpr int kChartVerticalPadding = 20;

// A rectangle cut into bands of at most 64 device rows: Qt's raster engine hands the blend
// of 96 rows or more to its painting threads and waits for them.
std::vector<QRect> rowBands(const QRect& area, qreal ratio) {
    std::vector<QRect> bands;
    const int rows = std::max(1, int(std::floor(64 / ratio)));
    for (int top = area.top(); top <= area.bottom(); top += rows)
        bands.emplace_back(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top));
    return bands;
}
constexpr double kShadowBlurRadius = 2;
// How far Qt's blur of that radius spreads a change of the silhouette before it fades
// below one level of the shadow's colour.
constexpr int kShadowReach = 8;
}  // namespace

// The doughnut's drop shadow, laid just under it: the ring's silhouette blurred, black at
// opacity 0.33, as Qt's drop-shadow effect draws it. A glide moves the segments' borders
// inside the ring, which the shadow does not see: the blur is made again only when an end
// of the coloured arc moves half a device pixel along the outer edge or more, and once
// more where the glide ends if it lags there.
class DoughnutShadowView : public QWidget {
public:
    DoughnutShadowView(DoughnutChartView* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(chart, &DoughnutChartView::drawn, this, &DoughnutShadowView::follow);
    }

    int blurs() const { return blurs_; }

    // Around the ring, within the chart's frame and as far as Qt's effect drew: its
    // image was the chart's frame padded by the blur's radius.
    void place() {
        const int pad = int(std::ceil(kShadowBlurRadius));
        const QRect frame = chart_->geometry().adjusted(-pad, -pad, pad, pad);
        const QRect ring = chart_->ringBounds().translated(chart_->pos());
        setGeometry(ring.adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach) & frame);
    }

    void follow() {
        const auto arcs = chart_->arcs();
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (image_.size() == pixels && !movedBy(arcs, chart_->isAnimating() ? 0.5 : 0)) return;
        // Qt's blur works in whole numbers along rows and columns: a move also changes
        // pixels far from it by a level. Those wait for the glide's last frame.
        const bool whole = image_.size() != pixels || !chart_->isAnimating();
        const QRegion changed = whole ? QRegion(rect()) : movedEnds(shownArcs_, arcs);
        shownArcs_ = arcs;
        remake(pixels, ratio);
        update(changed);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (image_.size() != (QSizeF(size()) * devicePixelRatioF()).toSize()) follow();
        QPainter painter(this);
        drawImageInRegion(painter, event->region(), image_);
    }

private:
    // Whether an end of a run of arcs (the silhouette's outline) moved by more than that
    // many device pixels along the outer edge since the shadow was made.
    bool movedBy(const std::vector<DoughnutChartView::Arc>& arcs, double pixels) const {
        const auto was = runEnds(shownArcs_), now = runEnds(arcs);
        if (was.size() != now.size()) return true;
        const double outerRadius = chart_->ringCircle().width() / 2 + chart_->data().strokeWidth / 2;
        const double pixelsPerSixteenth = outerRadius * devicePixelRatioF() * M_PI / 180 / 16;
        for (std::size_t i = 0; i < was.size(); ++i)
            if (was[i] != now[i] && std::abs(was[i] - now[i]) * pixelsPerSixteenth >= pixels) return true;
        return false;
    }

    // Where the shadow changes when the arcs' ends move a little: around the old and the
    // new end of each run; all of it for a larger move.
    QRegion movedEnds(const std::vector<DoughnutChartView::Arc>& was, const std::vector<DoughnutChartView::Arc>& now) const {
        const auto ends = runEnds(was), nowEnds = runEnds(now);
        if (ends.size() != nowEnds.size()) return rect();
        const QRectF ring = chart_->ringCircle().translated(chart_->pos() - pos());
        const double stroke = chart_->data().strokeWidth;
        auto cap = [&](int sixteenths) {
            const double angle = sixteenths / 16.0 * M_PI / 180;
            const QPointF direction(std::cos(angle), -std::sin(angle));
            const QPointF inner = ring.center() + direction * (ring.width() / 2 - stroke / 2);
            const QPointF outer = ring.center() + direction * (ring.width() / 2 + stroke / 2);
            return QRectF(inner, outer).normalized();
        };
        QRegion region;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (ends[i] == nowEnds[i]) continue;
            if (std::abs(ends[i] - nowEnds[i]) > 10 * 16) return rect();
            const int reach = kShadowReach + 1;
            region += (cap(ends[i]) | cap(nowEnds[i])).toAlignedRect().adjusted(-reach, -reach, reach, reach);
        }
        return region & rect();
    }

    // The silhouette's outline: where each run of touching arcs starts and ends.
    static std::vector<int> runEnds(const std::vector<DoughnutChartView::Arc>& list) {
        std::vector<int> out;
        for (const auto& arc : list) {
            if (!out.empty() && out.back() == arc.start) out.back() = arc.start + arc.span;
            else out.insert(out.end(), {arc.start, arc.start + arc.span});
        }
        return out;
    }

    void remake(QSize pixels, qreal ratio) {
        QImage silhouette(pixels, QImage::Format_ARGB32_Premultiplied);
        silhouette.setDevicePixelRatio(ratio);
        silhouette.fill(Qt::transparent);
        {
            QPainter painter(&silhouette);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(chart_->pos() - pos());
            const QRectF ring = chart_->ringCircle();
            for (const auto& arc : shownArcs_) {
                painter.setPen(QPen(Qt::black, chart_->data().strokeWidth, Qt::SolidLine, Qt::FlatCap));
                painter.drawArc(ring, arc.start, arc.span);
            }
        }
        // Blurred in place: laid over transparency, as the effect lays it, it stays what
        // it is, and a lay-on of the whole image would go to Qt's painting threads.
        qt_blurImage(nullptr, silhouette, kShadowBlurRadius, false, true);
        image_ = std::move(silhouette);
        QPainter painter(&image_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const QColor shadow = QColor::fromRgbF(0, 0, 0, 0.33f);
        for (const QRect& band : rowBands(QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize()), ratio))
            painter.fillRect(band, shadow);
        ++blurs_;
    }

    DoughnutChartView* chart_;
    std::vector<DoughnutChartView::Arc> shownArcs_;
    QImage image_;
    int blurs_ = 0;
};

DoughnutPanelView::DoughnutPanelView(int discDiameter, int chartFrameHeight, QWidget* parent)
    : QWidget(parent), discDiameter_(discDiameter), chartFrameHeight_(chartFrameHeight),
      disc_([this](QPainter& painter, const QRectF& area) { drawDisc(painter, area, discDiameter_); }) {
    setFixedHeight(std::max(discDiameter, chartFrameHeight));
}

void DoughnutPanelView::drawDisc(QPainter& painter, const QRectF& area, int diameter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::qcolor(Palette::doughnutDisc, 0.1));
    painter.drawEllipse(QRectF(area.left() + (area.width() - diameter) / 2.0, area.top() + (area.height() - diameter) / 2.0,
                               diameter, diameter));
}

int DoughnutPanelView::shadowBlurs() const { return shadow_ ? shadow_->blurs() : 0; }

void DoughnutPanelView::addLayer(QWidget* layer, QSize size) {
    layer->setParent(this);
    layers_.emplace_back(layer, size);
    if (shadow_) shadow_->raise();
    if (chart_) chart_->raise();
    place();
}

void DoughnutPanelView::setChartData(const DoughnutChartData& data) {
    if (!chart_) {
        chart_ = new DoughnutChartView(this);
        shadow_ = new DoughnutShadowView(chart_, this);
        shadow_->raise();
        chart_->raise();
        place();
        shadow_->show();
        chart_->show();
    }
    chart_->setData(data);
    // The ring's size follows the stroke.
    shadow_->place();
}

double DoughnutPanelView::holeDiameter(double strokeWidth) const {
    // The chart strokes its ring centred on a circle a stroke smaller than its frame.
    return chartFrameHeight_ - 2 * kChartVerticalPadding - 2 * strokeWidth;
}

void DoughnutPanelView::place() {
    for (auto& [layer, size] : layers_) {
        QSize s(size.width() < 0 ? width() : size.width(), size.height() < 0 ? height() : size.height());
        layer->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    }
    if (chart_) {
        int top = (height() - chartFrameHeight_) / 2 + kChartVerticalPadding;
        chart_->setGeometry(0, top, width(), chartFrameHeight_ - 2 * kChartVerticalPadding);
        shadow_->place();
    }
}

void DoughnutPanelView::resizeEvent(QResizeEvent*) { place(); }

void DoughnutPanelView::paintEvent(QPaintEvent* event) { disc_.paint(*this, *event); }
