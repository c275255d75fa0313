#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringConnectedDevicesViewModel.h"

// The connected-devices card: name and free space of every disk that is not internal.
class MonitoringConnectedDevicesViewModel : public IMonitoringConnectedDevicesViewModel {
public:
    explicit MonitoringConnectedDevicesViewModel(std::shared_ptr<IObserverDisksStorage> observerDisksStorage);
    ~MonitoringConnectedDevicesViewModel() override;

    std::vector<ITEM> connectedDevices() const override { return connectedDevices_.get(); }
    bool isHover() const override { return isHover_.get(); }
    void setIsHover(bool value) override { isHover_.set(value); }
    bool isShowDetails() const override { return isShowDetails_.get(); }
    void setIsShowDetails(bool value) override { isShowDetails_.set(value); }
    void toggleShowDetails() override;

    static std::vector<ITEM> makeItems(const std::vector<DiskInfoPtr>& disks);

private:
    void subscribeToDisksStorage();

    std::shared_ptr<IObserverDisksStorage> observerDisksStorage_;
    combine::CancellableSet subscriptionCancellable_;
    Published<std::vector<ITEM>> connectedDevices_{*this, {}};
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
};
