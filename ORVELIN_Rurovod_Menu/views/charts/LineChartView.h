#pragma once

#include <QImage>
#include <QPainterPath>
#include <QWidget>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "views/charts/ChartGlide.h"
#include "views/charts/LineChartData.h"

// A filled line chart of our own (QPainter): straight segments from point to point, the
// area below in a vertical gradient, the grid behind it and an optional top line over
// it. A change of the data glides linearly from what is drawn to the new values, with as
// many frames as the line moves; the number of points may change between two data (the
// sampler's history goes 29, 30).
class LineChartView : public QWidget {
    Q_OBJECT
public:
    explicit LineChartView(QWidget* parent = nullptr);

    void setData(const LineChartData& data);
    const LineChartData& data() const { return data_; }
    void setTopLine(std::optional<LineChartTopLine> topLine);

    // The value range the series asks for: [min(bottom, lowest), max(top, highest)];
    // values that are not numbers take no part.
    static std::pair<double, double> valueRange(const std::vector<double>& values, double bottom, double top);

    // The drawing as it stands now (between the start and the end of an animation).
    const std::vector<double>& shownValues() const { return shown_; }
    bool isAnimating() const { return glide_.isRunning(); }
    const ChartGlide& glide() const { return glide_; }

    // A shape cut into strips of whole device-pixel columns, by the strip's number from
    // x = 0: filled one by one, the same pixels as the whole shape. A shape with curves
    // comes back whole, under the number of its leftmost strip.
    static constexpr int kStripPixels = 32;
    static std::map<int, QPainterPath> columnStrips(const QPainterPath& shape, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The area under the line and the top line's outline, in widget coordinates.
    struct Shapes {
        QPainterPath area;
        QPainterPath topLine;
    };
    Shapes shapesAt(const QRectF& area) const;
    // The drawing of shown_ at the present size, strip by strip, with the rows each covers.
    struct Strip {
        QPainterPath area;
        QPainterPath topLine;
        QRect rows;
    };
    // The rows the line's edge (the top line, or the line itself) takes in a band of
    // kEdgeBandPixels device-pixel columns: above it nothing is drawn, below it only the
    // area's gradient, which stays put. Empty (top > bottom) where the line does not reach.
    static constexpr int kEdgeBandPixels = 8;
    struct EdgeBand {
        double top = std::numeric_limits<double>::infinity();
        double bottom = -std::numeric_limits<double>::infinity();
    };
    void buildFrame();
    // What a frame changes from the one before: per band, the rows between the two
    // frames' edges, a pixel more on each side for the antialiasing.
    QRegion changedBetween(const std::vector<EdgeBand>& before, const std::vector<EdgeBand>& after) const;
    void step(double progress);
    QPolygonF linePoints(const QRectF& area) const;
    // The farthest a point of the line moves from from_ to the data, in device pixels.
    double travel() const;
    // The grid drawn opaque at the widget's size, kept until the size or the grid changes.
    const QImage& gridLayer();

    LineChartData data_;
    std::optional<LineChartTopLine> topLine_;
    // Animation: from (from_, fromRange_) to (data_.values, range of data_), drawn as shown_.
    std::vector<double> from_;
    std::pair<double, double> fromRange_{0, 100};
    std::vector<double> shown_;
    std::pair<double, double> shownRange_{0, 100};
    bool hasShown_ = false;
    std::vector<Strip> frame_;
    std::vector<EdgeBand> edges_;
    QSize frameSize_;
    qreal frameRatio_ = 1;
    // What frame_ draws.
    std::vector<double> frameValues_;
    std::pair<double, double> frameRange_;
    QImage gridLayer_;
    LineChartGrid gridLayerGrid_;
    ChartGlide glide_;
};
