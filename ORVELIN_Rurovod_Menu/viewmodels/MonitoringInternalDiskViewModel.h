/*
 * Declares the internal-disk view model: a shared observer that supplies the disks, the set of
 * subscription handles, and the two values the card reads. Until an internal disk is seen, the
 * card reads the initial "Internal" and "...".
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringInternalDiskViewModel.h"
#include "viewmodels/MonitoringCardState.h"

// The internal-disk card: the disk's name and free space.
class MonitoringInternalDiskViewModel : public MonitoringCardState<IMonitoringInternalDiskViewModel> {
public:
    explicit MonitoringInternalDiskViewModel(std::shared_ptr<IObserverDisksWithStorage> observerDisks);
    ~MonitoringInternalDiskViewModel() override;

    std::string freeSpaceFormatted() const override { return freeSpaceFormatted_.get(); }
    std::string diskName() const override { return diskName_; }

private:
    void subscribeToInternalDisk();
    void apply(const IDiskInfo& disk);

    std::shared_ptr<IObserverDisksWithStorage> observerDisks_;
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> freeSpaceFormatted_{*this, "..."};
    // Not published: views learn of a new name only through the announcement that
    // freeSpaceFormatted_ makes.
    std::string diskName_ = "Internal";
};
