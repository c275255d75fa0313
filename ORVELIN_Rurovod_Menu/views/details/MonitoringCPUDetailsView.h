#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "views/details/DetailsFrameView.h"

class VMFactory;
class IMonitoringCPUDetailsViewModel;
class TextsCardView;
class CPULoadGraphView;

// The CPU details: the processor's name, used and available percentages, and the load
// charts, whose view model is made through the factory when the view is built.
class MonitoringCPUDetailsView : public DetailsFrameView {
    Q_OBJECT
public:
    static constexpr int kHeight = 340;

    MonitoringCPUDetailsView(std::shared_ptr<VMFactory> vmFactory, std::shared_ptr<IMonitoringCPUDetailsViewModel> viewModel,
                             QWidget* parent = nullptr);

    // The processor's name, or "CPU" without one.
    static QString titleText();

    CPULoadGraphView* chart() const { return chart_; }

private:
    void refresh();

    std::shared_ptr<VMFactory> vmFactory_;
    std::shared_ptr<IMonitoringCPUDetailsViewModel> viewModel_;
    TextsCardView* texts_;
    CPULoadGraphView* chart_;
    combine::AnyCancellable changes_;
};
