/*
 * Holds the device list the getter returns, which stays empty until the first tick; calling
 * timer() creates and starts the two-second timer, and from then on each timeout runs tick.
 */
#pragma once

#include "viewmodels/IMonitoringConnectedDevicesViewModel.h"
#include "viewmodels/MonitoringCardState.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random values every 2 s once its timer is used.
class MonitoringConnectedDevicesViewModelMockup : public MonitoringCardState<IMonitoringConnectedDevicesViewModel> {
public:
    MonitoringConnectedDevicesViewModelMockup() = default;

    std::vector<ITEM> connectedDevices() const override { return connectedDevices_.get(); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::vector<ITEM>> connectedDevices_{*this, {}};
    PreviewTimer timer_{2000, [this] { tick(); }};
};
