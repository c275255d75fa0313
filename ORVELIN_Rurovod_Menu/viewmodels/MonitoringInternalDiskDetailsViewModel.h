/*
 * Declares the internal-disk details view model. The two space texts are published fields, while
 * the name is a plain string.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringInternalDiskDetailsViewModel.h"
#include "viewmodels/TextFormat.h"

// The internal-disk details card: used and available space; the name is the one the disk
// had when the card was built.
class MonitoringInternalDiskDetailsViewModel : public IMonitoringInternalDiskDetailsViewModel {
public:
    explicit MonitoringInternalDiskDetailsViewModel(std::shared_ptr<IObserverDisksWithStorage> observerDisks);
    ~MonitoringInternalDiskDetailsViewModel() override;

    std::string usedSpaceFormatted() const override { return usedSpaceFormatted_.get(); }
    std::string avaliableSpaceFormatted() const override { return avaliableSpaceFormatted_.get(); }
    // Read from a plain string, so no change of the name is announced; only the constructor writes
    // it.
    std::string diskName() const override { return diskName_; }

private:
    void subscribeToInternalDisk();
    void apply(const IDiskInfo& disk);

    std::shared_ptr<IObserverDisksWithStorage> observerDisks_;
    combine::CancellableSet subscriptionCancellable_;
    // Zero gigabytes until an internal disk is found or a sample arrives.
    Published<std::string> usedSpaceFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> avaliableSpaceFormatted_{*this, TextFormat::zeroGigabytes()};
    // Kept when the stored list has no internal disk.
    std::string diskName_ = "Internal";
};
