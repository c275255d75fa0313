/*
 * Builds the connected-devices details rows from the disk sampler. It uses the current disk list
 * at construction, then every list published on the main queue. Each list becomes a fresh set of
 * rows, one for each disk that is not internal.
 */
#include "viewmodels/MonitoringConnectedDevicesDetailsViewModel.h"

#include "viewmodels/MainQueueSubscription.h"
#include "viewmodels/TextFormat.h"

MonitoringConnectedDevicesDetailsViewModel::MonitoringConnectedDevicesDetailsViewModel(
    std::shared_ptr<IObserverDisksStorage> observerDisksStorage)
    : observerDisksStorage_(std::move(observerDisksStorage)) {
    connectedDisks_.set(makeItems(observerDisksStorage_->storageDisksInfo()));
    subscribeToDisksStorage();
}

MonitoringConnectedDevicesDetailsViewModel::~MonitoringConnectedDevicesDetailsViewModel() {
    combine::cancelAll(subscriptionCancellable_);
}

ConnectedDiskItem MonitoringConnectedDevicesDetailsViewModel::makeConnectedDiskItem(const IDiskInfo& disk) {
    std::string name = disk.name();
    std::string size = TextFormat::gigabyteText(disk.total());
    std::string usageSize = TextFormat::gigabyteText(disk.used());
    std::string availableSize = TextFormat::gigabyteText(disk.avaliable());
    // Used space as a share of the total: 64 of 256 gives 25.
    const double usagePercentage = disk.used() / disk.total() * 100;
    // Each call makes a new id, so every published list gives all rows new ids.
    return ConnectedDiskItem(QUuid::createUuid(), std::move(name), std::move(size), std::move(usageSize),
                             std::move(availableSize), usagePercentage);
}

std::vector<ConnectedDiskItem> MonitoringConnectedDevicesDetailsViewModel::makeItems(
    const std::vector<DiskInfoPtr>& disks) {
    std::vector<ConnectedDiskItem> items;
    for (const auto& disk : disks) {
        // Internal disks are skipped; the other disks keep the sampler's order.
        if (!disk->isInternal()) items.push_back(makeConnectedDiskItem(*disk));
    }
    return items;
}

void MonitoringConnectedDevicesDetailsViewModel::subscribeToDisksStorage() {
    subscribeOnMain<std::vector<DiskInfoPtr>>(
        observerDisksStorage_->didChangeStorageDisksInfo(), *this,
        [this](const std::vector<DiskInfoPtr>& disks) { connectedDisks_.set(makeItems(disks)); })
        .store(subscriptionCancellable_);
}
