#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringInternalDiskViewModel.h"

// The internal-disk card: the disk's name and free space.
class MonitoringInternalDiskViewModel : public IMonitoringInternalDiskViewModel {
public:
    explicit MonitoringInternalDiskViewModel(std::shared_ptr<IObserverDisksWithStorage> observerDisks);
    ~MonitoringInternalDiskViewModel() override;

    std::string freeSpaceFormatted() const override { return freeSpaceFormatted_.get(); }
    bool isHover() const override { return isHover_.get(); }
    void setIsHover(bool value) override { isHover_.set(value); }
    bool isShowDetails() const override { return isShowDetails_.get(); }
    void setIsShowDetails(bool value) override { isShowDetails_.set(value); }
    std::string diskName() const override { return diskName_; }
    void toggleShowDetails() override;

private:
    void subscribeToInternalDisk();
    void apply(const IDiskInfo& disk);

    std::shared_ptr<IObserverDisksWithStorage> observerDisks_;
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> freeSpaceFormatted_{*this, "..."};
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
    std::string diskName_ = "Internal";
};
