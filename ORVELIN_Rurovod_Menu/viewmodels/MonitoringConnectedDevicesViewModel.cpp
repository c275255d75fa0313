/*
 * Builds the connected-devices card's items. It uses the current disk list at construction, then
 * each list the sampler publishes on the main queue, and makes one item per disk that is not
 * internal.
 */
#include "viewmodels/MonitoringConnectedDevicesViewModel.h"

#include "viewmodels/MainQueueSubscription.h"
#include "viewmodels/TextFormat.h"

MonitoringConnectedDevicesViewModel::MonitoringConnectedDevicesViewModel(
    std::shared_ptr<IObserverDisksStorage> observerDisksStorage)
    : observerDisksStorage_(std::move(observerDisksStorage)) {
    connectedDevices_.set(makeItems(observerDisksStorage_->storageDisksInfo()));
    subscribeToDisksStorage();
}

MonitoringConnectedDevicesViewModel::~MonitoringConnectedDevicesViewModel() {
    combine::cancelAll(subscriptionCancellable_);
}

std::vector<ConnectedDevicePreviewItem> MonitoringConnectedDevicesViewModel::makeItems(
    const std::vector<DiskInfoPtr>& disks) {
    std::vector<ConnectedDevicePreviewItem> items;
    for (const auto& disk : disks) {
        // Internal disks are left out; the others keep the sampler's order.
        if (disk->isInternal()) continue;
        // Each item gets a new id, so the ids change with every published list. The item's text is
        // the disk's free space.
        items.emplace_back(QUuid::createUuid(), disk->name(), TextFormat::gigabyteText(disk->avaliable()));
    }
    return items;
}

void MonitoringConnectedDevicesViewModel::subscribeToDisksStorage() {
    subscribeOnMain<std::vector<DiskInfoPtr>>(
        observerDisksStorage_->didChangeStorageDisksInfo(), *this,
        [this](const std::vector<DiskInfoPtr>& disks) { connectedDevices_.set(makeItems(disks)); })
        .store(subscriptionCancellable_);
}
