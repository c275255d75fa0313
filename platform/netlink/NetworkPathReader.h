#pragma once

#include <string>

#include "platform/netlink/NetworkPath.h"

namespace netlink {

// Builds the network path from the kernel's interface folders and routing tables.
// - available: the interfaces that are up (operstate up, or unknown with carrier, as
//   point-to-point links report), without loopback, VPN and other tunnels (tun/tap,
//   WireGuard, ip-in-ip, GRE, sit), bridges and veth pairs: none of them is the link
//   the traffic physically leaves by, just as utun is left out on a Mac;
// - order: interfaces without a default route first, then those with one, the lowest
//   route metric last, so the rule "the last available interface of a used type is
//   measured" lands on the preferred way out;
// - used types: the types of the interfaces that carry a default route (IPv4 or IPv6);
// - satisfied: some up interface carries a default route.
class NetworkPathReader {
public:
    explicit NetworkPathReader(std::string sysClassNet = "/sys/class/net", std::string procNet = "/proc/net")
        : sysClassNet_(std::move(sysClassNet)), procNet_(std::move(procNet)) {}
    NetworkPath read() const;

private:
    std::string sysClassNet_;
    std::string procNet_;
};

}  // namespace netlink
