#pragma once

#include <QColor>
#include <QString>
#include <Qt>
#include <vector>

// What a filled line chart draws: one series of values and its style. The chart itself
// draws the filled area and the grid; a top line along the area is a separate overlay
// (LineChartView::setTopLine), styled apart from the data set's own stroke.
struct LineChartStroke {
    double width = 3;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 10;
};

struct LineChartGrid {
    int verticalLines = 24;
    int horizontalLines = 12;
    double lineWidth = 1;
    QColor color = Qt::transparent;
};

struct LineChartData {
    std::vector<double> values;  // oldest first
    QString legendTitle;
    QColor gradientTop;     // the fill at the top of the chart
    QColor gradientBottom;  // the fill at its bottom
    LineChartStroke stroke;
    // The value axis runs from min(axisBottom, lowest value) to max(axisTop, highest value).
    double axisBottom = 0;
    double axisTop = 100;
    LineChartGrid grid;
    int animationMilliseconds = 1000;  // linear
    QString noDataText;                // shown instead of the line below two values
};

// The style of the line drawn along the top of the filled area.
struct LineChartTopLine {
    QColor color;
    LineChartStroke stroke{3, Qt::FlatCap, Qt::MiterJoin, 10};
};
