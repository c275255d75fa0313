#include <gtest/gtest.h>

#include "platform/netif/InterfaceCounters.h"
#include "platform/netif/NetworkPathReader.h"
#include "platform/netif/RtnetlinkPathMonitor.h"
#include "support/TestSupport.h"

using namespace netif;

namespace {
const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/netif/fixtures";
}

TEST(NetworkPathReader, AvailableInterfacesAndUsedTypes) {
    NetworkPath path = NetworkPathReader(kFixtures + "/net", kFixtures + "/proc").read();
    EXPECT_TRUE(path.satisfied);
    // Up and measurable only: no loopback, tunnel, veth, nor the down modem and USB link;
    // the bridge with its own network before them, interfaces with a default route last,
    // the lowest metric at the end.
    std::vector<NetworkPathInterface> expected = {{"enp5s0", NetworkInterfaceType::wiredEthernet},
                                                  {"docker0", NetworkInterfaceType::other},
                                                  {"wlan0", NetworkInterfaceType::wifi},
                                                  {"eth0", NetworkInterfaceType::wiredEthernet}};
    EXPECT_EQ(path.availableInterfaces, expected);
    // The VPN's IPv6 default route counts as a used type (other); lo's reject route not.
    EXPECT_EQ(path.usedTypes, (std::set<NetworkInterfaceType>{NetworkInterfaceType::wifi,
                                                              NetworkInterfaceType::wiredEthernet,
                                                              NetworkInterfaceType::other}));
}

TEST(NetworkPathReader, NoDefaultRouteIsUnsatisfied) {
    NetworkPath path = NetworkPathReader(kFixtures + "/net", kFixtures + "/absent").read();
    EXPECT_FALSE(path.satisfied);
    EXPECT_TRUE(path.usedTypes.empty());
    EXPECT_EQ(path.availableInterfaces.size(), 4u);
}

TEST(ProcNetDevCounters, SixtyFourBitCountersPerInterface) {
    auto counters = ProcNetDevCounters(kFixtures + "/proc/dev").interfaceCounters();
    ASSERT_TRUE(counters);
    ASSERT_EQ(counters->size(), 4u);
    EXPECT_EQ((*counters)[1].name, "eth0");
    EXPECT_EQ((*counters)[1].receivedBytes, 6442450944u);  // 6 GiB: past any 32-bit counter
    EXPECT_EQ((*counters)[1].sentBytes, 187878u);
    EXPECT_FALSE(ProcNetDevCounters(kFixtures + "/absent").interfaceCounters());
}

TEST(RtnetlinkPathMonitor, ReportsThePathAtStartAndStopsOnCancel) {
    RtnetlinkPathMonitor monitor(NetworkPathReader(kFixtures + "/net", kFixtures + "/proc"));
    std::atomic<int> reports{0};
    monitor.start([&](const NetworkPath& path) {
        if (path.satisfied) ++reports;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return reports.load() == 1; }));
    EXPECT_EQ(monitor.currentPath().availableInterfaces.back().name, "eth0");
    monitor.cancel();
}
