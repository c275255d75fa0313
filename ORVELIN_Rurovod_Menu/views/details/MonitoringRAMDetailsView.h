/*
 * Declares the memory details frame of fixed height, which holds the factory and its view model
 * and gives access to its chart.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "views/details/DetailsFrameView.h"

class VMFactory;
class IMonitoringRAMDetailsViewModel;
class TextsCardView;
class RAMLoadGraphView;

// The memory details: used and available memory and the memory doughnut.
class MonitoringRAMDetailsView : public DetailsFrameView {
    Q_OBJECT
public:
    // The frame's fixed height, which the constructor passes to DetailsFrameView.
    static constexpr int kHeight = 360;

    MonitoringRAMDetailsView(std::shared_ptr<VMFactory> vmFactory, std::shared_ptr<IMonitoringRAMDetailsViewModel> viewModel,
                             QWidget* parent = nullptr);

    RAMLoadGraphView* chart() const { return chart_; }

private:
    void refresh();

    std::shared_ptr<VMFactory> vmFactory_;
    std::shared_ptr<IMonitoringRAMDetailsViewModel> viewModel_;
    TextsCardView* texts_;
    RAMLoadGraphView* chart_;
    combine::AnyCancellable changes_;
};
