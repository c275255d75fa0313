#pragma once

#include <QUuid>
#include <memory>
#include <optional>

#include "platform/combine/AnyCancellable.h"
#include "views/charts/DoughnutChartData.h"
#include "views/details/DetailsCardBackground.h"

class IRAMLoadGraphViewModel;
class IRAMLoadItem;
class DoughnutPanelView;
class DoughnutTotalView;
class LegendRowView;

// The memory chart card: the doughnut of application, wired and compressed memory (the
// rest left empty) with the total in its centre, and a legend row for each of the three.
// The doughnut has no data until the card first comes on screen; from then on every new
// item of the view model rebuilds it.
class RAMLoadGraphView : public DetailsCardBackground {
    Q_OBJECT
public:
    explicit RAMLoadGraphView(std::shared_ptr<IRAMLoadGraphViewModel> viewModel, QWidget* parent = nullptr);

    static DoughnutChartData makeChartData(const IRAMLoadItem& item);

    const std::optional<DoughnutChartData>& data() const { return data_; }
    int dataBuilds() const { return dataBuilds_; }
    DoughnutPanelView* panel() const { return panel_; }
    DoughnutTotalView* total() const { return total_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildData();

    std::shared_ptr<IRAMLoadGraphViewModel> viewModel_;
    std::optional<DoughnutChartData> data_;
    QUuid dataItem_;
    int dataBuilds_ = 0;
    DoughnutPanelView* panel_;
    DoughnutTotalView* total_;
    LegendRowView* appRow_;
    LegendRowView* wiredRow_;
    LegendRowView* compressedRow_;
    combine::AnyCancellable changes_;
};
