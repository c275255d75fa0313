#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "views/details/DetailsCardBackground.h"

class ICPULoadGraphViewModel;
class LoadGraphView;
class LegendRowView;

// The CPU chart card: the user-load history (violet, with the grid) and the system-load
// history (light blue, drawn over it), and a legend row for each with its latest value.
class CPULoadGraphView : public DetailsCardBackground {
    Q_OBJECT
public:
    explicit CPULoadGraphView(std::shared_ptr<ICPULoadGraphViewModel> viewModel, QWidget* parent = nullptr);

private:
    void refresh();

    std::shared_ptr<ICPULoadGraphViewModel> viewModel_;
    LoadGraphView* userChart_;
    LoadGraphView* systemChart_;
    LegendRowView* userRow_;
    LegendRowView* systemRow_;
    combine::AnyCancellable changes_;
};
