/*
 * Declares the connected-devices details view model. Its rows are rebuilt whole from each disk
 * list.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringConnectedDevicesDetailsViewModel.h"

// The connected-devices details card: one row per disk that is not internal.
class MonitoringConnectedDevicesDetailsViewModel : public IMonitoringConnectedDevicesDetailsViewModel {
public:
    explicit MonitoringConnectedDevicesDetailsViewModel(std::shared_ptr<IObserverDisksStorage> observerDisksStorage);
    ~MonitoringConnectedDevicesDetailsViewModel() override;

    std::vector<ITEM> connectedDisks() const override { return connectedDisks_.get(); }

    // Public and static: turns one disk into a row, with gigabyte texts for total, used and
    // available space.
    static ConnectedDiskItem makeConnectedDiskItem(const IDiskInfo& disk);

private:
    void subscribeToDisksStorage();
    static std::vector<ITEM> makeItems(const std::vector<DiskInfoPtr>& disks);

    std::shared_ptr<IObserverDisksStorage> observerDisksStorage_;
    combine::CancellableSet subscriptionCancellable_;
    // Empty until the constructor fills it from the sampler's current list.
    Published<std::vector<ITEM>> connectedDisks_{*this, {}};
};
