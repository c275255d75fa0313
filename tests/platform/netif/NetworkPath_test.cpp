#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>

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

// A host of 2 000 interfaces (containers' veth pairs, VPN tunnels): the list is read to
// its end, the last interface with its own figures; a list past the bound gives none,
// never the part of it that fitted.
TEST(ProcNetDevCounters, AListOfThousandsIsReadWholeOrNotAtAll) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("dev").toStdString();
    {
        std::ofstream out(path);
        out << "Inter-|   Receive                                                |  Transmit\n"
               " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n";
        for (int i = 0; i < 2000; ++i)
            out << "veth" << i << ": " << 1000000000000ull + i << " 10 0 0 0 0 0 0 " << 2000000000000ull + i
                << " 20 0 0 0 0 0 0\n";
    }
    struct Case {
        const char* name;
        std::size_t limit;
        std::size_t interfaces;
    };
    const std::vector<Case> cases = {
        {"bounded far above the list", 16 << 20, 2000},
        {"bounded at 64 KiB, where about 560 interfaces fit", 64 * 1024, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto counters = ProcNetDevCounters(path, c.limit).interfaceCounters();
        if (!c.interfaces) {
            EXPECT_FALSE(counters.has_value());
            continue;
        }
        ASSERT_TRUE(counters);
        ASSERT_EQ(counters->size(), c.interfaces);
        EXPECT_EQ(counters->back().name, "veth1999");
        EXPECT_EQ(counters->back().receivedBytes, 1000000001999u);
        EXPECT_EQ(counters->back().sentBytes, 2000000001999u);
    }
    // The kernel's own file, however long it is here.
    auto live = ProcNetDevCounters().interfaceCounters();
    ASSERT_TRUE(live);
    EXPECT_TRUE(std::any_of(live->begin(), live->end(), [](const auto& c) { return c.name == "lo"; }));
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
