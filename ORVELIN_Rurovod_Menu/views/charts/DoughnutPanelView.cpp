#include "views/charts/DoughnutPanelView.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <algorithm>

#include "views/Color.h"
#include "views/charts/DoughnutChartView.h"

namespace {
constexpr int kChartVerticalPadding = 20;
}

DoughnutPanelView::DoughnutPanelView(int discDiameter, int chartFrameHeight, QWidget* parent)
    : QWidget(parent), discDiameter_(discDiameter), chartFrameHeight_(chartFrameHeight) {
    setFixedHeight(std::max(discDiameter, chartFrameHeight));
}

void DoughnutPanelView::addLayer(QWidget* layer, QSize size) {
    layer->setParent(this);
    layers_.emplace_back(layer, size);
    if (chart_) chart_->raise();
    place();
}

void DoughnutPanelView::setChartData(const DoughnutChartData& data) {
    if (!chart_) {
        chart_ = new DoughnutChartView(this);
        auto* shadow = new QGraphicsDropShadowEffect(chart_);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.33f));
        shadow->setBlurRadius(2);
        shadow->setOffset(0, 0);
        chart_->setGraphicsEffect(shadow);
        chart_->raise();
        place();
        chart_->show();
    }
    chart_->setData(data);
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
    }
}

void DoughnutPanelView::resizeEvent(QResizeEvent*) { place(); }

void DoughnutPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::qcolor(Palette::doughnutDisc, 0.1));
    painter.drawEllipse(QRectF((width() - discDiameter_) / 2.0, (height() - discDiameter_) / 2.0, discDiameter_, discDiameter_));
}
