#pragma once

#include <QColor>
#include <vector>

// What a doughnut chart draws: segments of value and colour, each taking its share of
// the ring in proportion to its value among all segments.
struct DoughnutSegment {
    double value = 0;
    QColor color;
};

struct DoughnutChartData {
    std::vector<DoughnutSegment> segments;
    double strokeWidth = 30;           // the ring's thickness
    int animationMilliseconds = 1000;  // linear
};
