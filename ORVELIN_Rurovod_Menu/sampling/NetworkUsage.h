#pragma once

#include <memory>
#include <vector>

#include "platform/netif/InterfaceCounters.h"
#include "sampling/NetworkUsageInfo.h"

class INetworkUsage {
public:
    virtual ~INetworkUsage() = default;
    // One record per requested interface, in the requested order; zeros for an
    // interface the kernel does not list.
    virtual std::vector<std::shared_ptr<INetworkUsageInfo>> getUsage(const std::vector<NetworkInterface>& interfaces) = 0;
};

class NetworkUsage : public INetworkUsage {
public:
    explicit NetworkUsage(std::shared_ptr<netif::IInterfaceCountersSource> counters =
                              std::make_shared<netif::ProcNetDevCounters>())
        : counters_(std::move(counters)) {}
    std::vector<std::shared_ptr<INetworkUsageInfo>> getUsage(const std::vector<NetworkInterface>& interfaces) override;

private:
    std::shared_ptr<netif::IInterfaceCountersSource> counters_;
};
