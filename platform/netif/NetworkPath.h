#pragma once

#include <set>
#include <string>
#include <vector>

namespace netif {

enum class NetworkInterfaceType { wifi, cellular, wiredEthernet, loopback, other };

struct NetworkPathInterface {
    std::string name;
    NetworkInterfaceType type = NetworkInterfaceType::other;
    bool operator==(const NetworkPathInterface&) const = default;
};

// What the path monitor reports: whether the machine has a way out, the interfaces that
// can carry its traffic, and the types of the interfaces its default routes leave by.
struct NetworkPath {
    bool satisfied = false;
    std::vector<NetworkPathInterface> availableInterfaces;
    std::set<NetworkInterfaceType> usedTypes;

    bool usesInterfaceType(NetworkInterfaceType type) const { return usedTypes.count(type) > 0; }
    bool operator==(const NetworkPath&) const = default;
};

}  // namespace netif
