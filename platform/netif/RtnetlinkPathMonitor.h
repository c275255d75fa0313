#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/netif/INetworkPathMonitor.h"
#include "platform/netif/NetworkPathReader.h"

namespace netif {

// Listens to the kernel's link, address and route changes over rtnetlink and reports
// the path anew when it differs from the last one reported.
class RtnetlinkPathMonitor : public INetworkPathMonitor {
public:
    explicit RtnetlinkPathMonitor(NetworkPathReader reader = NetworkPathReader());
    ~RtnetlinkPathMonitor() override;

    void start(std::function<void(const NetworkPath&)> pathUpdateHandler) override;
    void cancel() override;
    NetworkPath currentPath() const override;

private:
    void run(std::function<void(const NetworkPath&)> handler);

    NetworkPathReader reader_;
    mutable std::mutex mutex_;  // guards current_
    NetworkPath current_;
    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace netif
