/*
 * Declares a preview CPU card model: one published load text starting at "0 %", and a 2-second
 * timer, exposed through timer(), whose callback calls tick.
 */
#pragma once

#include "viewmodels/IMonitoringCPUViewModel.h"
#include "viewmodels/MonitoringCardState.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random values every 2 s once its timer is used.
class MonitoringCPUViewModelMockup : public MonitoringCardState<IMonitoringCPUViewModel> {
public:
    MonitoringCPUViewModelMockup() = default;

    std::string loadPercentFormatted() const override { return loadPercentFormatted_.get(); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> loadPercentFormatted_{*this, "0 %"};
    PreviewTimer timer_{2000, [this] { tick(); }};
};
