#pragma once

#include <QFontMetricsF>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "support/RenderSupport.h"
#include "views/Fonts.h"
#include "views/charts/DoughnutChartView.h"

namespace doughnuthole {

// The radius of the ring's hole as the chart draws it (the ring is stroked centred on a
// circle one stroke smaller than the chart's square).
inline double holeRadius(const DoughnutChartView& chart) {
    return (std::min(chart.width(), chart.height()) - 2.0 * chart.data().strokeWidth) / 2;
}

// The farthest inked pixel of the centre total from the widget's centre (which is the
// doughnut's centre: the panel centres both), measured at the pixels' centres.
inline double inkReach(QWidget& total) {
    const QImage image = rendersupport::render(total);
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    double reach = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) reach = std::max(reach, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
    return reach;
}

// How many rows of the centre total carry ink.
inline int inkHeight(QWidget& total) {
    const QImage image = rendersupport::render(total);
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : bottom - top + 1;
}

// The ink height of a total drawn at its full size (bold 14), whole rows.
inline double fullInkHeight(const QString& total) {
    return std::floor(QFontMetricsF(Fonts::font(Fonts::bold, 14)).tightBoundingRect(total).height());
}

}  // namespace doughnuthole
