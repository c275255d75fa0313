#include "sampling/ObserverNetTraffic.h"

std::shared_ptr<ObserverNetTraffic> ObserverNetTraffic::make(std::shared_ptr<ITimerConcurrent> timerConcurrent,
                                                             std::shared_ptr<INetworkUsage> networkUsage,
                                                             std::shared_ptr<netif::INetworkPathMonitor> monitor) {
    std::shared_ptr<ObserverNetTraffic> observer(
        new ObserverNetTraffic(std::move(timerConcurrent), std::move(networkUsage), std::move(monitor)));
    observer->startPathMonitor();
    observer->timerConcurrent_->start(3, 0, [observer] { observer->updateNetTraffic(); });
    return observer;
}

ObserverNetTraffic::ObserverNetTraffic(std::shared_ptr<ITimerConcurrent> timerConcurrent,
                                       std::shared_ptr<INetworkUsage> networkUsage,
                                       std::shared_ptr<netif::INetworkPathMonitor> monitor)
    : timerConcurrent_(std::move(timerConcurrent)), networkUsage_(std::move(networkUsage)), monitor_(std::move(monitor)) {}

ObserverNetTraffic::~ObserverNetTraffic() {
    timerConcurrent_->stop();
    if (monitor_) monitor_->cancel();
    didCheckNetTraffic_.sendCompletion();
}

void ObserverNetTraffic::startPathMonitor() {
    if (!monitor_) return;
    std::weak_ptr<ObserverNetTraffic> weak = weak_from_this();
    monitor_->start([weak](const netif::NetworkPath& path) {
        if (auto self = weak.lock()) self->handlePathUpdate(path);
    });
}

NetworkInterface ObserverNetTraffic::activeNetworkInterface() const {
    std::lock_guard lock(mutex_);
    return activeNetworkInterface_;
}

void ObserverNetTraffic::handlePathUpdate(const netif::NetworkPath& path) {
    if (!path.satisfied || !monitor_) return;
    netif::NetworkPath current = monitor_->currentPath();
    std::lock_guard lock(mutex_);
    for (const auto& interface : current.availableInterfaces) {
        if (!current.usesInterfaceType(interface.type)) continue;
        activeNetworkInterface_ = NetworkInterface(interface.name);
        prevValue_ = {};
    }
}

void ObserverNetTraffic::updateNetTraffic() {
    std::uint64_t r = 0, s = 0, receivedDifference = 0, sentDifference = 0;
    bool hadPrevious = false;
    {
        // One hold over interface, reading and prevValue, so a path update lands
        // wholly before or after the tick.
        std::lock_guard lock(mutex_);
        auto usage = networkUsage_->getUsage({activeNetworkInterface_});
        if (usage.empty()) return;
        r = usage.front()->receivedBytes();
        s = usage.front()->sentBytes();
        // A counter that went down (the interface was reset) moved nothing we can tell.
        receivedDifference = r > prevValue_.received ? r - prevValue_.received : 0;
        sentDifference = s > prevValue_.sent ? s - prevValue_.sent : 0;
        hadPrevious = prevValue_.received != 0 || prevValue_.sent != 0;
        prevValue_ = {r, s};
    }
    if (hadPrevious) {
        netTrafficInfoList_.publish(std::make_shared<OVNetTrafficInfo>(localNow(), receivedDifference, sentDifference),
                                    didCheckNetTraffic_, didChangeStorageNetTrafficInfo_);
    }
    didUpdateTotalNetTraffic_.send(std::make_shared<OVNetTrafficInfo>(localNow(), r, s));
}
