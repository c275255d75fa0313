#pragma once

#include <memory>
#include <mutex>

#include "core/TimerConcurrent.h"
#include "platform/netif/INetworkPathMonitor.h"
#include "sampling/NetworkUsage.h"
#include "sampling/ObserverProtocols.h"
#include "sampling/SampleHistory.h"

// Every 3 s measures the bytes the interface in use moved since the last reading.
class ObserverNetTraffic : public IObserverNetTrafficWithStorage, public std::enable_shared_from_this<ObserverNetTraffic> {
public:
    // Builds the sampler, starts its path monitor, then its timer (period 3 s, first
    // tick at once).
    static std::shared_ptr<ObserverNetTraffic> make(std::shared_ptr<ITimerConcurrent> timerConcurrent,
                                                    std::shared_ptr<INetworkUsage> networkUsage,
                                                    std::shared_ptr<netif::INetworkPathMonitor> monitor);
    ~ObserverNetTraffic() override;

    PassthroughSubject<NetTrafficInfoPtr>& didCheckNetTraffic() override { return didCheckNetTraffic_; }
    PassthroughSubject<NetTrafficInfoPtr>& didUpdateTotalNetTraffic() override { return didUpdateTotalNetTraffic_; }
    PassthroughSubject<std::vector<NetTrafficInfoPtr>>& didChangeStorageNetTrafficInfo() override {
        return didChangeStorageNetTrafficInfo_;
    }
    std::vector<NetTrafficInfoPtr> netTrafficInfoList() const override { return netTrafficInfoList_.copy(); }

    // The tick, run by the timer only.
    void updateNetTraffic();
    // The path monitor's handler.
    void handlePathUpdate(const netif::NetworkPath& path);

    NetworkInterface activeNetworkInterface() const;

private:
    struct Counters {
        std::uint64_t received = 0, sent = 0;
    };
    ObserverNetTraffic(std::shared_ptr<ITimerConcurrent> timerConcurrent, std::shared_ptr<INetworkUsage> networkUsage,
                       std::shared_ptr<netif::INetworkPathMonitor> monitor);
    void startPathMonitor();

    std::shared_ptr<ITimerConcurrent> timerConcurrent_;
    std::shared_ptr<INetworkUsage> networkUsage_;
    mutable std::mutex mutex_;  // guards prevValue_ and activeNetworkInterface_
    Counters prevValue_;
    std::shared_ptr<netif::INetworkPathMonitor> monitor_;
    // None until the monitor's first report; reads as zero counters like an absent en0.
    NetworkInterface activeNetworkInterface_;
    PassthroughSubject<NetTrafficInfoPtr> didCheckNetTraffic_;
    PassthroughSubject<NetTrafficInfoPtr> didUpdateTotalNetTraffic_;
    PassthroughSubject<std::vector<NetTrafficInfoPtr>> didChangeStorageNetTrafficInfo_;
    SampleHistory<NetTrafficInfoPtr> netTrafficInfoList_;
};
