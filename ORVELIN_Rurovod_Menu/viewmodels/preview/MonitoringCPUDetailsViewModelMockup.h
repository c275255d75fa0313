/*
 * Declares a preview CPU details model with two published percentage texts that start at "0.0 %",
 * the last drawn load kept in totalUsedPercent_, and a 2-second timer, exposed through timer(),
 * that calls tick.
 */
#pragma once

#include "viewmodels/IMonitoringCPUDetailsViewModel.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: a random load every 2 s once its timer is used.
class MonitoringCPUDetailsViewModelMockup : public IMonitoringCPUDetailsViewModel {
public:
    std::string totalUsedPercentFormatted() const override { return totalUsedPercentFormatted_.get(); }
    std::string totalAvaliablePercentFormatted() const override { return totalAvaliablePercentFormatted_.get(); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> totalUsedPercentFormatted_{*this, "0.0 %"};
    Published<std::string> totalAvaliablePercentFormatted_{*this, "0.0 %"};
    double totalUsedPercent_ = 0;
    PreviewTimer timer_{2000, [this] { tick(); }};
};
