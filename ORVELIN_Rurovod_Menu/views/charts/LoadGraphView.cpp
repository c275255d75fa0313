/*
 * Wraps a LineChartView in a margin-free layout and turns a list of percentages into its chart
 * data. The constructor and setPercents both go through makeChartData with the stored colour and
 * grid flag, so each new series replaces the whole chart data, colours and grid included, and the
 * chart glides to it.
 */
#include "views/charts/LoadGraphView.h"

#include <QVBoxLayout>

#include "core/Localized.h"
#include "views/Color.h"
#include "views/charts/LineChartView.h"

namespace {
// Scales the colour's own alpha rather than setting it: an opaque colour at 0.75 ends at alpha
// 0.75, a half-transparent one at 0.375.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
}  // namespace

LoadGraphView::LoadGraphView(std::vector<double> percents, QColor lineColor, bool isShowDash, QWidget* parent)
    : QWidget(parent), percents_(std::move(percents)), lineColor_(lineColor), isShowDash_(isShowDash),
      chart_(new LineChartView(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chart_);
    chart_->setTopLine(LineChartTopLine{lineColor_});
    chart_->setData(makeChartData(percents_, lineColor_, isShowDash_));
}

void LoadGraphView::setPercents(std::vector<double> percents) {
    percents_ = std::move(percents);
    chart_->setData(makeChartData(percents_, lineColor_, isShowDash_));
}

LineChartData LoadGraphView::makeChartData(const std::vector<double>& percents, const QColor& lineColor, bool isShowDash) {
    LineChartData data;
    data.values = percents;
    data.gradientTop = withAlpha(lineColor, 0.75);
    data.gradientBottom = withAlpha(lineColor, 0.15);
    data.stroke = LineChartStroke{3, Qt::RoundCap, Qt::RoundJoin, 10};
    // The axis stays at 0 to 100 whatever the values hold, so the series reads as percentages.
    data.axisBottom = 0;
    data.axisTop = 100;
    data.grid.verticalLines = 24;
    data.grid.horizontalLines = 12;
    data.grid.lineWidth = 1;
    data.grid.color = isShowDash ? Palette::qcolor(Palette::grid, 0.85) : QColor(Qt::transparent);
    data.animationMilliseconds = 1000;
    data.noDataText = QString::fromStdString(Localized::make("No Data"));
    return data;
}
