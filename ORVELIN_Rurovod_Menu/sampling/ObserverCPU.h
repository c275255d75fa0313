#pragma once

#include <memory>
#include <optional>

#include "core/TimerConcurrent.h"
#include "platform/procfs/CpuTicks.h"
#include "sampling/ObserverProtocols.h"
#include "sampling/SampleHistory.h"

// Every 2 s turns the host's CPU tick counters into the shares of the last interval.
class ObserverCPU : public IObserverCPUWithStorage {
public:
    // Builds the sampler and starts its timer (period 2 s, first tick at once). The
    // timer's handler holds the sampler: once started it lives to the end of the run.
    static std::shared_ptr<ObserverCPU> make(std::shared_ptr<ITimerConcurrent> timerConcurent,
                                             std::shared_ptr<procfs::ICpuTicksSource> cpuTicks);
    ~ObserverCPU() override;

    PassthroughSubject<CPUInfoPtr>& didChangeCpuInfo() override { return didChangeCpuInfo_; }
    PassthroughSubject<std::vector<CPUInfoPtr>>& didChangeStorageCPUInfo() override { return didChangeStorageCPUInfo_; }
    std::vector<CPUInfoPtr> cpuInfoList() const override { return cpuInfoList_.copy(); }

    // The tick, run by the timer only.
    void updateCpuLoad();

    // The shares of the ticks between two readings; nullopt when no tick passed. Nice
    // ticks count in the total but in no share.
    static std::optional<OVCPUInfo> cpuShares(const procfs::CpuTicks& previous, const procfs::CpuTicks& current);

private:
    ObserverCPU(std::shared_ptr<ITimerConcurrent> timerConcurent, std::shared_ptr<procfs::ICpuTicksSource> cpuTicks);

    std::shared_ptr<ITimerConcurrent> timerConcurent_;
    std::shared_ptr<procfs::ICpuTicksSource> cpuTicks_;
    // Touched by the tick only, so it needs no lock.
    procfs::CpuTicks loadPrevious_{};
    PassthroughSubject<CPUInfoPtr> didChangeCpuInfo_;
    PassthroughSubject<std::vector<CPUInfoPtr>> didChangeStorageCPUInfo_;
    SampleHistory<CPUInfoPtr> cpuInfoList_;
};
