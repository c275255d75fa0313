#pragma once

#include <string>

#include "platform/netif/NetworkPath.h"

namespace netif {

// Builds the network path from the kernel's interface folders and routing tables.
// - available: the interfaces that are up (operstate up, or unknown with carrier, as
//   point-to-point links report), without loopback, VPN and other tunnels (tun/tap,
//   WireGuard, ip-in-ip, GRE, sit) and veth pairs: none of them is the link the traffic
//   physically leaves by, just as utun is left out on a Mac. Bridges are links of their
//   own (br0 carries the host's traffic when its Ethernet port is enslaved), and so are
//   raw-IP modems (DEVTYPE=wwan), which have no link-layer header like tunnels;
// - order: the preferred way out last, so the rule "the last available interface of a
//   used type is measured" lands on it: default route (lowest metric), then a route
//   through a gateway (the route to a VPN's server when the VPN holds the default
//   route), then a route to the local network (a physical link before a bridge), then
//   none;
// - used types: the types of the interfaces that carry a default route (IPv4 or IPv6);
//   when no available interface carries one, also the type of the best routed one, which
//   is then the way out (the uplink under a VPN, or the LAN without a gateway);
// - satisfied: some up interface carries a default route, or one is routed at all.
class NetworkPathReader {
public:
    explicit NetworkPathReader(std::string sysClassNet = "/sys/class/net", std::string procNet = "/proc/net")
        : sysClassNet_(std::move(sysClassNet)), procNet_(std::move(procNet)) {}
    NetworkPath read() const;

private:
    std::string sysClassNet_;
    std::string procNet_;
};

}  // namespace netif
