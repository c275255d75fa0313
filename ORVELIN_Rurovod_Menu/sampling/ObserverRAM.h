#pragma once

#include <memory>
#include <optional>

#include "core/TimerConcurrent.h"
#include "platform/procfs/MemoryStatistics.h"
#include "sampling/ObserverProtocols.h"
#include "sampling/SampleHistory.h"

// Every 2 s turns the memory figures into gibibytes.
class ObserverRAM : public IObserverRAMWithStorage {
public:
    // Builds the sampler and starts its timer (period 2 s, first tick at once).
    static std::shared_ptr<ObserverRAM> make(std::shared_ptr<ITimerConcurrent> timerConcurent,
                                             std::shared_ptr<procfs::IMemoryStatistics> memoryStatistics);
    ~ObserverRAM() override;

    PassthroughSubject<RAMInfoPtr>& didChangeRamInfo() override { return didChangeRamInfo_; }
    PassthroughSubject<std::vector<RAMInfoPtr>>& didChangeStorageRamInfo() override { return didChangeStorageRamInfo_; }
    std::vector<RAMInfoPtr> ramInfoList() const override { return ramInfoList_.copy(); }

    // The tick, run by the timer only.
    void updateRamInfo();

    // One sample of the figures; nullopt when the total is 0 (nothing was read).
    static std::optional<OVRAMInfo::Values> ramInfo(const procfs::MemoryStatistics& statistics);

private:
    ObserverRAM(std::shared_ptr<ITimerConcurrent> timerConcurent,
                std::shared_ptr<procfs::IMemoryStatistics> memoryStatistics);

    std::shared_ptr<ITimerConcurrent> timerConcurent_;
    std::shared_ptr<procfs::IMemoryStatistics> memoryStatistics_;
    PassthroughSubject<RAMInfoPtr> didChangeRamInfo_;
    PassthroughSubject<std::vector<RAMInfoPtr>> didChangeStorageRamInfo_;
    SampleHistory<RAMInfoPtr> ramInfoList_;
};
