#pragma once

#include <memory>
#include <mutex>

#include "core/TimerConcurrent.h"
#include "platform/volumes/IVolumeSource.h"
#include "sampling/ObserverProtocols.h"

// Every 5 s lists the mounted volumes; publishes the first internal one and the list.
class ObserverDisks : public IObserverDisksWithStorage {
public:
    // Builds the sampler and starts its timer (period 5 s, first tick at once).
    static std::shared_ptr<ObserverDisks> make(std::shared_ptr<ITimerConcurrent> timerConcurent,
                                               std::shared_ptr<volumes::IVolumeSource> volumes);
    ~ObserverDisks() override;

    PassthroughSubject<DiskInfoPtr>& didChangeInternalDiskInfo() override { return didChangeInternalDiskInfo_; }
    PassthroughSubject<std::vector<DiskInfoPtr>>& didChangeStorageDisksInfo() override {
        return didChangeStorageDisksInfo_;
    }
    std::vector<DiskInfoPtr> storageDisksInfo() const override;

    // The tick, run by the timer only.
    void updateDisksInfo();

private:
    ObserverDisks(std::shared_ptr<ITimerConcurrent> timerConcurent, std::shared_ptr<volumes::IVolumeSource> volumes);

    std::shared_ptr<ITimerConcurrent> timerConcurent_;
    std::shared_ptr<volumes::IVolumeSource> volumes_;
    PassthroughSubject<DiskInfoPtr> didChangeInternalDiskInfo_;
    PassthroughSubject<std::vector<DiskInfoPtr>> didChangeStorageDisksInfo_;
    mutable std::mutex mutex_;  // guards storageDisksInfo_
    std::vector<DiskInfoPtr> storageDisksInfo_;
};
