#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

#include "views/charts/LineChartData.h"

class LineChartView;

// One series as a filled line chart: the area in a gradient of lineColor, a solid line
// along its top, the grid when isShowDash. The caller gives the size.
class LoadGraphView : public QWidget {
    Q_OBJECT
public:
    LoadGraphView(std::vector<double> percents, QColor lineColor, bool isShowDash, QWidget* parent = nullptr);

    // Rebuilds the chart from the new series.
    void setPercents(std::vector<double> percents);
    const std::vector<double>& percents() const { return percents_; }

    static LineChartData makeChartData(const std::vector<double>& percents, const QColor& lineColor, bool isShowDash);

    LineChartView* chart() const { return chart_; }

private:
    std::vector<double> percents_;
    QColor lineColor_;
    bool isShowDash_;
    LineChartView* chart_;
};
