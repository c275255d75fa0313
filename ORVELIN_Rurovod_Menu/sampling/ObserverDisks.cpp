/*
 * Samples the mounted volumes on a 5 s timer and keeps only those with every field read. It turns
 * them into GB records and publishes the first internal one and the whole list. The list is also
 * stored under a mutex for storageDisksInfo readers. make captures the observer in the timer's
 * handler, which keeps it alive while the timer holds the handler. The destructor stops the timer
 * before completing the subjects.
 */
#include "sampling/ObserverDisks.h"

#include <functional>

#include "core/DebugPrint.h"

std::shared_ptr<ObserverDisks> ObserverDisks::make(std::shared_ptr<ITimerConcurrent> timerConcurent,
                                                   std::shared_ptr<volumes::IVolumeSource> volumes) {
    std::shared_ptr<ObserverDisks> observer(new ObserverDisks(std::move(timerConcurent), std::move(volumes)));
    observer->timerConcurent_->start(5, 0, [observer] { observer->updateDisksInfo(); });
    return observer;
}

ObserverDisks::ObserverDisks(std::shared_ptr<ITimerConcurrent> timerConcurent,
                             std::shared_ptr<volumes::IVolumeSource> volumes)
    : timerConcurent_(std::move(timerConcurent)), volumes_(std::move(volumes)) {}

ObserverDisks::~ObserverDisks() {
    // The timer is stopped first, so no tick sends after completion.
    timerConcurent_->stop();
    didChangeInternalDiskInfo_.sendCompletion();
    didChangeStorageDisksInfo_.sendCompletion();
}

std::vector<DiskInfoPtr> ObserverDisks::storageDisksInfo() const {
    std::lock_guard lock(mutex_);
    // A copy is returned under the lock, so callers never see the list while a tick replaces it.
    return storageDisksInfo_;
}

void ObserverDisks::updateDisksInfo() {
    auto volumes = volumes_->mountedVolumes();
    // If the volumes cannot be listed, nothing is sent and the stored list is kept.
    if (!volumes) return;
    std::vector<DiskInfoPtr> list;
    for (const auto& volume : *volumes) {
        if (volume.error) {
            debugPrint("error fetch info for " + volume.url + ": " + *volume.error);
            continue;
        }
        // A volume with any field missing is skipped without a message. isInternal is only checked
        // for presence, so a volume with false is still kept.
        if (!volume.name || !volume.availableCapacity || !volume.totalCapacity || !volume.isInternal ||
            !volume.identifier)
            continue;
        // For example, 512e9 bytes total and 200e9 available give 312.0 GB used.
        std::int64_t used = *volume.totalCapacity - *volume.availableCapacity;
        // std::hash is fixed within a run, which is all the identifier promises.
        auto identifier = static_cast<std::int64_t>(std::hash<std::string>{}(*volume.identifier));
        list.push_back(std::make_shared<OVDiskInfo>(identifier, *volume.name,
                                                    static_cast<double>(*volume.totalCapacity) / 1e9,
                                                    static_cast<double>(used) / 1e9,
                                                    static_cast<double>(*volume.availableCapacity) / 1e9,
                                                    *volume.isInternal));
    }
    // With no usable volume, the previous stored list stays and nothing is sent.
    if (list.empty()) return;
    // Only the first internal volume is sent. If there is none, the list is still stored and sent.
    for (const auto& disk : list) {
        if (disk->isInternal()) {
            didChangeInternalDiskInfo_.send(disk);
            break;
        }
    }
    std::vector<DiskInfoPtr> stored;
    {
        std::lock_guard lock(mutex_);
        storageDisksInfo_ = std::move(list);
        stored = storageDisksInfo_;
    }
    // This is sent after the lock is released, so a subscriber that calls storageDisksInfo does
    // not block on the non-recursive mutex.
    didChangeStorageDisksInfo_.send(stored);
}
