#include "platform/netif/NetworkPathReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace netif {
namespace {

std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string devType(const std::string& folder) {
    std::ifstream in(folder + "/uevent");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("DEVTYPE=", 0) == 0) return line.substr(8);
    return {};
}

// How an interface is reached by the routing table, from the best way out down; each
// with the lowest metric of its routes.
enum RouteKind { defaultRoute, gatewayRoute, lanRoute, routeKinds };

struct InterfaceRoutes {
    bool has[routeKinds] = {};
    unsigned long metric[routeKinds] = {ULONG_MAX, ULONG_MAX, ULONG_MAX};

    void note(RouteKind kind, unsigned long value) {
        has[kind] = true;
        metric[kind] = std::min(metric[kind], value);
    }
    // 3 default route, 2 a route through a gateway (the one to a VPN's server), 1 a
    // route to the local network, 0 none.
    int rank() const {
        for (int kind = 0; kind < routeKinds; ++kind)
            if (has[kind]) return routeKinds - kind;
        return 0;
    }
    unsigned long bestMetric() const {
        for (int kind = 0; kind < routeKinds; ++kind)
            if (has[kind]) return metric[kind];
        return ULONG_MAX;
    }
};

void readRoutes(const std::string& procNet, std::map<std::string, InterfaceRoutes>& routes) {
    // /proc/net/route is the main table (where the way out lives unless a VPN moved it).
    std::ifstream v4(procNet + "/route");
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refs, use, metric, mask;
        if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
        unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
        if (!(routeFlags & 0x1) || (routeFlags & 0x200)) continue;  // up, not a reject route
        unsigned long value = std::strtoul(metric.c_str(), nullptr, 10);
        if (destination == "00000000" && mask == "00000000") routes[name].note(defaultRoute, value);
        else routes[name].note((routeFlags & 0x2) ? gatewayRoute : lanRoute, value);
    }
    std::ifstream v6(procNet + "/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags, name;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >> flags >> name))
            continue;
        unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
        if (!(routeFlags & 0x1) || (routeFlags & 0x200) || name == "lo") continue;
        unsigned long value = std::strtoul(metric.c_str(), nullptr, 16);
        if (prefix == "00" && destination == std::string(32, '0')) {
            routes[name].note(defaultRoute, value);
            continue;
        }
        // Every IPv6 link has fe80::/64 and multicast routes, and addresses have /128
        // routes of their own: none of them says the link leads anywhere.
        bool linkLocal = destination.rfind("fe8", 0) == 0 || destination.rfind("fe9", 0) == 0 ||
                         destination.rfind("fea", 0) == 0 || destination.rfind("feb", 0) == 0;
        if (linkLocal || destination.rfind("ff", 0) == 0 || prefix == "80") continue;
        routes[name].note((routeFlags & 0x2) ? gatewayRoute : lanRoute, value);
    }
}

}  // namespace

NetworkPath NetworkPathReader::read() const {
    std::map<std::string, InterfaceRoutes> routes;
    readRoutes(procNet_, routes);

    struct Candidate {
        NetworkPathInterface interface;
        int rank;
        bool physical;
        unsigned long metric;
    };
    std::vector<Candidate> candidates;
    NetworkPath path;
    DIR* dir = ::opendir(sysClassNet_.c_str());
    if (!dir) return path;
    bool measurableDefault = false;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string folder = sysClassNet_ + "/" + name;
        unsigned long flags = std::strtoul(readLine(folder + "/flags").c_str(), nullptr, 16);
        std::string operstate = readLine(folder + "/operstate");
        bool up = (flags & 0x1) && (operstate == "up" || (operstate == "unknown" && readLine(folder + "/carrier") == "1"));
        if (!up) continue;
        auto found = routes.find(name);
        InterfaceRoutes route = found != routes.end() ? found->second : InterfaceRoutes{};
        bool hasDefault = route.has[defaultRoute];
        if (hasDefault) path.satisfied = true;

        int hardwareType = std::atoi(readLine(folder + "/type").c_str());
        std::string kind = devType(folder);
        bool bridge = kind == "bridge";
        // A modem in raw-IP mode (qmi_wwan, MHI) has no link-layer header, like a tunnel,
        // but it is the radio link itself.
        bool wwan = kind == "wwan";
        static constexpr int tunnelTypes[] = {768, 769, 776, 778, 823, 65534};  // ipip, ip6tnl, sit, gre, ip6gre, none
        bool tunnel = !wwan && (exists(folder + "/tun_flags") || kind == "wireguard" ||
                                std::find(std::begin(tunnelTypes), std::end(tunnelTypes), hardwareType) !=
                                    std::end(tunnelTypes));
        bool leftOut = hardwareType == 772 || tunnel || name.rfind("veth", 0) == 0;
        NetworkInterfaceType type = NetworkInterfaceType::other;
        if (hardwareType == 772) type = NetworkInterfaceType::loopback;
        else if (kind == "wlan" || exists(folder + "/wireless") || exists(folder + "/phy80211"))
            type = NetworkInterfaceType::wifi;
        else if (wwan || hardwareType == 519) type = NetworkInterfaceType::cellular;
        else if (hardwareType == 1 && !tunnel && !bridge) type = NetworkInterfaceType::wiredEthernet;
        if (hasDefault) path.usedTypes.insert(type);
        if (leftOut) continue;
        measurableDefault = measurableDefault || hasDefault;
        candidates.push_back({{name, type}, route.rank(), hasDefault || !bridge, route.bestMetric()});
    }
    ::closedir(dir);
    // The preferred way out last: the best kind of route, then the metric; among links
    // without a default route a physical one before a bridge (virbr0, docker0 hold
    // routes to networks of their own).
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.rank, a.physical, b.metric, a.interface.name) <
               std::tie(b.rank, b.physical, a.metric, b.interface.name);
    });
    // No measurable interface holds a default route (none at all, or a VPN holds it):
    // the link the traffic physically leaves by is the best routed one left.
    if (!measurableDefault && !candidates.empty() && candidates.back().rank > 0) {
        path.satisfied = true;
        path.usedTypes.insert(candidates.back().interface.type);
    }
    for (auto& c : candidates) path.availableInterfaces.push_back(std::move(c.interface));
    return path;
}

}  // namespace netif
