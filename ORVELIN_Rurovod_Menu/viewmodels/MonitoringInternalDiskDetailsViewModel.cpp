/*
 * Keeps the internal-disk details texts current. The constructor takes the first internal disk's
 * name and space from the stored list. Each internal-disk sample published on the main queue then
 * rewrites the two space texts.
 */
#include "viewmodels/MonitoringInternalDiskDetailsViewModel.h"

#include "viewmodels/MainQueueSubscription.h"

MonitoringInternalDiskDetailsViewModel::MonitoringInternalDiskDetailsViewModel(
    std::shared_ptr<IObserverDisksWithStorage> observerDisks)
    : observerDisks_(std::move(observerDisks)) {
    for (const auto& disk : observerDisks_->storageDisksInfo()) {
        if (disk->isInternal()) {
            diskName_ = disk->name();
            // With no internal disk, the name stays "Internal" and both texts stay at zero
            // gigabytes.
            apply(*disk);
            break;
        }
    }
    subscribeToInternalDisk();
}

MonitoringInternalDiskDetailsViewModel::~MonitoringInternalDiskDetailsViewModel() {
    combine::cancelAll(subscriptionCancellable_);
}

void MonitoringInternalDiskDetailsViewModel::apply(const IDiskInfo& disk) {
    usedSpaceFormatted_.set(TextFormat::gigabyteText(disk.used()));
    avaliableSpaceFormatted_.set(TextFormat::gigabyteText(disk.avaliable()));
}

void MonitoringInternalDiskDetailsViewModel::subscribeToInternalDisk() {
    // Later samples go only through apply, which leaves diskName_ unchanged.
    subscribeOnMain<DiskInfoPtr>(observerDisks_->didChangeInternalDiskInfo(), *this,
                                 [this](const DiskInfoPtr& disk) { apply(*disk); })
        .store(subscriptionCancellable_);
}
