#pragma once

#include <functional>

#include "platform/netif/NetworkPath.h"

namespace netif {

class INetworkPathMonitor {
public:
    virtual ~INetworkPathMonitor() = default;
    // Reports the current path at once and then every change of it, on a background
    // thread of the monitor.
    virtual void start(std::function<void(const NetworkPath&)> pathUpdateHandler) = 0;
    virtual void cancel() = 0;
    virtual NetworkPath currentPath() const = 0;
};

}  // namespace netif
