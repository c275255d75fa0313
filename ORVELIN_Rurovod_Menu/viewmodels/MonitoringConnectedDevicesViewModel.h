/*
 * Declares the connected-devices card's view model. The hover and details state come from
 * MonitoringCardState.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringConnectedDevicesViewModel.h"
#include "viewmodels/MonitoringCardState.h"

// The connected-devices card: name and free space of every disk that is not internal.
class MonitoringConnectedDevicesViewModel : public MonitoringCardState<IMonitoringConnectedDevicesViewModel> {
public:
    explicit MonitoringConnectedDevicesViewModel(std::shared_ptr<IObserverDisksStorage> observerDisksStorage);
    ~MonitoringConnectedDevicesViewModel() override;

    std::vector<ITEM> connectedDevices() const override { return connectedDevices_.get(); }

    // Static and public; the items depend only on the disk list passed in.
    static std::vector<ITEM> makeItems(const std::vector<DiskInfoPtr>& disks);

private:
    void subscribeToDisksStorage();

    std::shared_ptr<IObserverDisksStorage> observerDisksStorage_;
    combine::CancellableSet subscriptionCancellable_;
    // Empty until the constructor fills it from the sampler's current list.
    Published<std::vector<ITEM>> connectedDevices_{*this, {}};
};
