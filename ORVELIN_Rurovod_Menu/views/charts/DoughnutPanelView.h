#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "views/BackgroundLayer.h"
#include "views/charts/DoughnutChartData.h"

class DoughnutChartView;
class DoughnutShadowView;

// The layered stack of a doughnut card: the faint disc, the layers the card adds (each
// centred at its own size, in order), and on top the doughnut itself once it has data,
// padded 20 at the top and bottom of its frame and casting a soft shadow.
class DoughnutPanelView : public QWidget {
    Q_OBJECT
public:
    DoughnutPanelView(int discDiameter, int chartFrameHeight, QWidget* parent = nullptr);

    // A centred layer of the given size; -1 for a side takes the panel's.
    void addLayer(QWidget* layer, QSize size = {-1, -1});
    // Builds the doughnut on first data; later data replaces it.
    void setChartData(const DoughnutChartData& data);
    DoughnutChartView* chart() const { return chart_; }
    // How many times the doughnut's shadow has been blurred.
    int shadowBlurs() const;
    // The diameter of the ring's hole for a ring of that thickness. The panel is wider
    // than the doughnut's frame is high, so the frame's height sets the ring's size.
    double holeDiameter(double strokeWidth) const;
    // The faint disc centred in the area, as the panel draws it.
    static void drawDisc(QPainter& painter, const QRectF& area, int diameter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    int discDiameter_;
    int chartFrameHeight_;
    std::vector<std::pair<QWidget*, QSize>> layers_;
    DoughnutChartView* chart_ = nullptr;
    DoughnutShadowView* shadow_ = nullptr;
    // The disc under every frame of the ring: drawn once and laid on. Filled at each frame,
    // its blend went to Qt's painting threads, with the main thread waiting for them.
    BackgroundLayer disc_;
};
