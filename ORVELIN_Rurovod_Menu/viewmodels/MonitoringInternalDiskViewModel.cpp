/*
 * Keeps the internal-disk card current: the constructor seeds it from the first internal disk in
 * the observer's stored list, then follows the observer's internal-disk change signal, and each
 * disk passes through apply.
 */
#include "viewmodels/MonitoringInternalDiskViewModel.h"

#include "viewmodels/MainQueueSubscription.h"
#include "viewmodels/TextFormat.h"

MonitoringInternalDiskViewModel::MonitoringInternalDiskViewModel(std::shared_ptr<IObserverDisksWithStorage> observerDisks)
    : observerDisks_(std::move(observerDisks)) {
    for (const auto& disk : observerDisks_->storageDisksInfo()) {
        if (disk->isInternal()) {
            apply(*disk);
            break;
        }
    }
    subscribeToInternalDisk();
}

MonitoringInternalDiskViewModel::~MonitoringInternalDiskViewModel() { combine::cancelAll(subscriptionCancellable_); }

void MonitoringInternalDiskViewModel::apply(const IDiskInfo& disk) {
    // The name is a plain string with no announcement of its own, so it is assigned before the
    // published free space, whose set announces both.
    diskName_ = disk.name();
    freeSpaceFormatted_.set(TextFormat::gigabyteText(disk.avaliable()));
}

void MonitoringInternalDiskViewModel::subscribeToInternalDisk() {
    subscribeOnMain<DiskInfoPtr>(observerDisks_->didChangeInternalDiskInfo(), *this,
                                 [this](const DiskInfoPtr& disk) { apply(*disk); })
        .store(subscriptionCancellable_);
}
