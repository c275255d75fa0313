#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

#include "views/charts/ChartGlide.h"
#include "views/charts/DoughnutChartData.h"

// A doughnut chart of our own (QPainter). The first segment starts at twelve o'clock and
// the others follow clockwise. Segments that sum to zero or less give an empty ring;
// otherwise a segment below zero (or not a number) counts as zero. A change of the data
// glides linearly from the drawn shares to the new ones, with as many frames as the ring
// moves; the first data sweeps in from nothing.
class DoughnutChartView : public QWidget {
    Q_OBJECT
public:
    explicit DoughnutChartView(QWidget* parent = nullptr);

    void setData(const DoughnutChartData& data);
    const DoughnutChartData& data() const { return data_; }

    // Each segment's share of the full ring (0 to 1, summing to 1 or, for an empty ring, 0).
    static std::vector<double> fractions(const std::vector<DoughnutSegment>& segments);

    const std::vector<double>& shownFractions() const { return shown_; }

    // The arcs as drawn, in Qt's sixteenths of a degree: (start, span) per segment, none
    // for an empty or transparent one.
    struct Arc {
        int start = 0;
        int span = 0;
        QColor color;
    };
    std::vector<Arc> arcs() const;
    // The circle the ring is stroked along, in the chart's coordinates.
    QRectF ringCircle() const;
    // The ring's outer reach: the bounds of all it may draw.
    QRect ringBounds() const;

    bool isAnimating() const { return glide_.isRunning(); }
    const ChartGlide& glide() const { return glide_; }

signals:
    // A new frame of the drawing (data or glide).
    void drawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void step(double progress);
    // The farthest a segment's end moves along the ring's outer edge, in device pixels.
    double travel() const;

    DoughnutChartData data_;
    std::vector<double> from_;
    std::vector<double> shown_;
    // What the last repaint asked for.
    std::optional<std::vector<Arc>> drawnArcs_;
    double drawnStroke_ = 0;
    QRect drawnRing_;
    ChartGlide glide_;
};
