/*
 * Builds a NetworkPath from procfs and sysfs. Default routes are gathered first into a map from
 * interface name to lowest metric, from both the IPv4 and the IPv6 table. Each entry of the
 * interface folder is then tested for being up, classified by hardware type, DEVTYPE and wireless
 * markers, and checked against the map. satisfied and usedTypes are set before tunnels, bridges,
 * loopback and veth are dropped. The remaining candidates are sorted so that the preferred default
 * route ends up last.
 */
#include "platform/netlink/NetworkPathReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace netlink {
namespace {

// An unopenable file yields an empty string, so a missing flags file parses as 0 and the interface
// counts as down.
std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Returns the text after the 8-character prefix, for example "DEVTYPE=wlan" gives "wlan"; the
// result is empty when no such line exists.
std::string devType(const std::string& folder) {
    std::ifstream in(folder + "/uevent");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("DEVTYPE=", 0) == 0) return line.substr(8);
    return {};
}

// Default routes per interface with their lowest metric.
void addDefaultRoutes(const std::string& procNet, std::map<std::string, unsigned long>& routes) {
    // An interface with several default routes keeps its lowest metric: 600 and then 100 leave
    // 100.
    auto note = [&](const std::string& name, unsigned long metric) {
        auto [it, inserted] = routes.emplace(name, metric);
        if (!inserted) it->second = std::min(it->second, metric);
    };
    std::ifstream v4(procNet + "/route");
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refs, use, metric, mask;
        if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
        // IPv4 flags are hex, and bit 0x1 marks the route as up; a default route has both
        // destination and mask all zeros, and its metric is decimal.
        bool up = std::strtoul(flags.c_str(), nullptr, 16) & 0x1;
        if (up && destination == "00000000" && mask == "00000000") note(name, std::strtoul(metric.c_str(), nullptr, 10));
    }
    // This table has no header line, and its metric column is hex, unlike the IPv4 one; a default
    // route there has 32 zero digits and prefix length 00.
    std::ifstream v6(procNet + "/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags, name;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >> flags >> name))
            continue;
        unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
        bool usable = (routeFlags & 0x1) && !(routeFlags & 0x200);  // up, not a reject route
        if (usable && prefix == "00" && destination == std::string(32, '0') && name != "lo")
            note(name, std::strtoul(metric.c_str(), nullptr, 16));
    }
}

}  // namespace

NetworkPath NetworkPathReader::read() const {
    std::map<std::string, unsigned long> defaultRoutes;
    addDefaultRoutes(procNet_, defaultRoutes);

    struct Candidate {
        NetworkPathInterface interface;
        bool hasDefaultRoute;
        unsigned long metric;
    };
    std::vector<Candidate> candidates;
    NetworkPath path;
    DIR* dir = ::opendir(sysClassNet_.c_str());
    // An unreadable folder gives an empty path that is not satisfied.
    if (!dir) return path;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string folder = sysClassNet_ + "/" + name;
        unsigned long flags = std::strtoul(readLine(folder + "/flags").c_str(), nullptr, 16);
        std::string operstate = readLine(folder + "/operstate");
        // Bit 0x1 of flags must be set, and operstate must be up, or unknown with carrier 1.
        bool up = (flags & 0x1) && (operstate == "up" || (operstate == "unknown" && readLine(folder + "/carrier") == "1"));
        if (!up) continue;
        auto route = defaultRoutes.find(name);
        // This is tested before filtering, so a default route held by a tunnel or bridge also
        // satisfies the path.
        if (route != defaultRoutes.end()) path.satisfied = true;

        int hardwareType = std::atoi(readLine(folder + "/type").c_str());
        std::string kind = devType(folder);
        static constexpr int tunnelTypes[] = {768, 769, 776, 778, 823, 65534};  // ipip, ip6tnl, sit, gre, ip6gre, none
        bool tunnel = exists(folder + "/tun_flags") || kind == "wireguard" ||
                      std::find(std::begin(tunnelTypes), std::end(tunnelTypes), hardwareType) != std::end(tunnelTypes);
        bool leftOut = hardwareType == 772 || tunnel || kind == "bridge" || name.rfind("veth", 0) == 0;
        NetworkInterfaceType type = NetworkInterfaceType::other;
        if (hardwareType == 772) type = NetworkInterfaceType::loopback;
        else if (kind == "wlan" || exists(folder + "/wireless") || exists(folder + "/phy80211"))
            type = NetworkInterfaceType::wifi;
        else if (kind == "wwan" || hardwareType == 519) type = NetworkInterfaceType::cellular;
        else if (hardwareType == 1 && !tunnel && kind != "bridge") type = NetworkInterfaceType::wiredEthernet;
        // Recorded before leftOut is applied, so a tunnel holding the default route still adds its
        // type, usually other.
        if (route != defaultRoutes.end()) path.usedTypes.insert(type);
        if (leftOut) continue;
        candidates.push_back({{name, type}, route != defaultRoutes.end(),
                              route != defaultRoutes.end() ? route->second : ULONG_MAX});
    }
    ::closedir(dir);
    // Candidates without a default route come first, then higher metrics before lower, with name
    // as the tie-break. For example, usb0 (no route), wlan0 (600) and eth0 (100) sort as usb0,
    // wlan0, eth0.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.hasDefaultRoute != b.hasDefaultRoute) return !a.hasDefaultRoute;
        if (a.metric != b.metric) return a.metric > b.metric;
        return a.interface.name < b.interface.name;
    });
    for (auto& c : candidates) path.availableInterfaces.push_back(std::move(c.interface));
    return path;
}

}  // namespace netlink
