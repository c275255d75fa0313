#pragma once

#include "viewmodels/IMonitoringConnectedDevicesDetailsViewModel.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: one 256 GB disk with a random use every 2 s.
class MonitoringConnectedDevicesDetailsViewModelMockup : public IMonitoringConnectedDevicesDetailsViewModel {
public:
    std::vector<ITEM> connectedDisks() const override { return connectedDisks_.get(); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::vector<ITEM>> connectedDisks_{*this, {}};
    double usageSize_ = 0;
    PreviewTimer timer_{2000, [this] { tick(); }};
};
