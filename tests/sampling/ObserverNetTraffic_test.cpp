/*
 * Checks the network traffic sampler and the path reading that decides which interface it
 * measures. NetworkUsage reads byte counters per requested interface; on each tick the sampler
 * reads the active interface's counters and publishes the running totals, and, when something
 * moved since its earlier reading, first a speed record and the history of such records. A path
 * monitor tells the sampler which interfaces are available and which types are in use; each
 * satisfied report sets the interface and drops the earlier reading. LayoutTree writes
 * /sys/class/net and /proc/net files into a temporary directory so the real NetworkPathReader can
 * turn a machine layout into such a path.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "ManualTimer.h"
#include "platform/netif/NetworkPathReader.h"
#include "sampling/ObserverNetTraffic.h"

using netif::NetworkInterfaceType;
using netif::NetworkPath;

namespace {

const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/netif/fixtures";

class ScriptedCounters : public netif::IInterfaceCountersSource {
public:
    // Answers the same until the test replaces it.
    std::optional<std::vector<netif::InterfaceCounters>> interfaceCounters() override { return next; }
    std::optional<std::vector<netif::InterfaceCounters>> next;
};

// Reports nothing by itself; the test hands paths to the sampler's handler.
class ManualPathMonitor : public netif::INetworkPathMonitor {
public:
    // Keeps the handler the sampler registers; report then sets the current path and calls that
    // handler at once, on the test thread.
    void start(std::function<void(const NetworkPath&)> handler) override { this->handler = std::move(handler); }
    void cancel() override { ++cancels; }
    NetworkPath currentPath() const override { return path; }
    void report(NetworkPath next) {
        path = std::move(next);
        handler(path);
    }
    NetworkPath path;
    std::function<void(const NetworkPath&)> handler;
    int cancels = 0;
};

NetworkPath pathOf(std::vector<netif::NetworkPathInterface> interfaces, std::set<NetworkInterfaceType> used,
                   bool satisfied = true) {
    // satisfied defaults to true; used lists the interface types in use.
    return NetworkPath{satisfied, std::move(interfaces), std::move(used)};
}

struct Fixture {
    Fixture()
        : timer(std::make_shared<ManualTimer>()), counters(std::make_shared<ScriptedCounters>()),
          monitor(std::make_shared<ManualPathMonitor>()) {
        observer = ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(counters), monitor);
        subs.push_back(observer->didCheckNetTraffic().sink([this](const NetTrafficInfoPtr& i) {
            events.push_back("speed " + std::to_string(i->receivedBytes()) + " " + std::to_string(i->sentBytes()));
        }));
        subs.push_back(observer->didUpdateTotalNetTraffic().sink([this](const NetTrafficInfoPtr& i) {
            events.push_back("total " + std::to_string(i->receivedBytes()) + " " + std::to_string(i->sentBytes()));
        }));
        subs.push_back(observer->didChangeStorageNetTrafficInfo().sink(
            [this](const std::vector<NetTrafficInfoPtr>& l) { events.push_back("history " + std::to_string(l.size())); }));
        // Reports a wired eth0 path before any tick, so the sampler already has an interface to
        // measure.
        monitor->report(pathOf({{"eth0", NetworkInterfaceType::wiredEthernet}}, {NetworkInterfaceType::wiredEthernet}));
    }
    ~Fixture() { timer->release(); }
    void tick(std::uint64_t received, std::uint64_t sent, const std::string& name = "eth0") {
        // Every reading also carries lo; only the entry named like the active interface is used.
        counters->next = std::vector<netif::InterfaceCounters>{{"lo", 5, 5}, {name, received, sent}};
        timer->fire();
    }
    // Hands back the events since the last take and clears them, so each assertion sees only what
    // the latest steps published.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    std::shared_ptr<ManualTimer> timer;
    std::shared_ptr<ScriptedCounters> counters;
    std::shared_ptr<ManualPathMonitor> monitor;
    std::shared_ptr<ObserverNetTraffic> observer;
    std::vector<std::string> events;
    std::vector<combine::AnyCancellable> subs;
};

using Events = std::vector<std::string>;

// One network interface of a machine layout, as /sys/class/net shows it.
struct LinkFixture {
    const char* name;
    int type;             // ARPHRD_*: 1 Ethernet, 772 loopback, 65534 none
    const char* devType;  // uevent's DEVTYPE, "" for none
    bool up = true;
    bool tun = false;  // a tun/tap device (has tun_flags)
};

// A machine layout as the path reader sees it: /sys/class/net and /proc/net/{route,ipv6_route}.
class LayoutTree {
public:
    // For each link writes flags, operstate, carrier, type and uevent, and tun_flags for a tun
    // device; flags and operstate vary with whether the link is up, point-to-point (type 65534) or
    // loopback (type 772).
    LayoutTree(const std::vector<LinkFixture>& links, const std::string& routes, const std::string& ipv6Routes) {
        for (const auto& link : links) {
            std::string folder = net() + "/" + link.name;
            std::filesystem::create_directories(folder);
            bool pointToPoint = link.type == 65534;
            write(folder + "/flags", link.up ? (pointToPoint ? "0x1091" : "0x1003") : "0x1002");
            write(folder + "/operstate", !link.up ? "down" : pointToPoint || link.type == 772 ? "unknown" : "up");
            write(folder + "/carrier", "1");
            write(folder + "/type", std::to_string(link.type));
            // The DEVTYPE line appears only when devType is not empty.
            write(folder + "/uevent", std::string("INTERFACE=") + link.name + "\n" +
                                          (*link.devType ? std::string("DEVTYPE=") + link.devType + "\n" : ""));
            if (link.tun) write(folder + "/tun_flags", "0x1001");
        }
        std::filesystem::create_directories(proc());
        setRoutes(routes, ipv6Routes);
    }
    void setRoutes(const std::string& routes, const std::string& ipv6Routes) {
        // The IPv4 table starts with a header line, as the kernel prints it; the IPv6 table has
        // none.
        write(proc() + "/route", "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" + routes);
        write(proc() + "/ipv6_route", ipv6Routes);
    }
    netif::NetworkPathReader reader() const { return netif::NetworkPathReader(net(), proc()); }

private:
    std::string net() const { return dir_.path().toStdString() + "/sys/class/net"; }
    std::string proc() const { return dir_.path().toStdString() + "/proc/net"; }
    // Appends a newline, so the route tables end with an empty line.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text << "\n"; }
    QTemporaryDir dir_;
};

// /proc/net/route lines: interface, destination, gateway, flags, metric, mask (hex as
// the kernel prints them; flags 1 up, 2 gateway, 4 host).
std::string route(const char* name, const char* destination, const char* gateway, const char* flags, int metric,
                  const char* mask) {
    // The reference count, use, MTU, window and IRTT fields are written as 0.
    return std::string(name) + "\t" + destination + "\t" + gateway + "\t" + flags + "\t0\t0\t" +
           std::to_string(metric) + "\t" + mask + "\t0\t0\t0\n";
}
// Destination and mask all zero with flags 0003, up and gateway, make this a default route.
std::string defaultVia(const char* name, int metric) { return route(name, "00000000", "0101A8C0", "0003", metric, "00000000"); }
// No gateway and flags 0001: a route to the local network only, not a default.
std::string lan(const char* name, const char* network, int metric) {
    return route(name, network, "00000000", "0001", metric, "00FFFFFF");
}
// An IPv6 default route; wg-quick puts its own into a table of its own, which this file lists too.
std::string ipv6DefaultVia(const char* name) {
    return "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
           "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 " + std::string(name) + "\n";
}
// A route that is not a default one; in the last layout it alone leaves nothing measured.
std::string ipv6LinkLocal(const char* name) {
    return "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
           "00000000000000000000000000000000 00000100 00000001 00000000 00000001 " + std::string(name) + "\n";
}

}  // namespace

TEST(NetworkUsage, CountersOfTheRequestedInterfaces) {
    NetworkUsage usage(std::make_shared<netif::ProcNetDevCounters>(kFixtures + "/proc/dev"));
    // One entry per requested name, in request order, including eth9, which the fixture lacks.
    auto list = usage.getUsage({NetworkInterface("wlan0"), NetworkInterface("eth9"), NetworkInterface("eth0")});
    ASSERT_EQ(list.size(), 3u);
    // wlan0 is listed twice: the later entry stays.
    EXPECT_EQ(list[0]->receivedBytes(), 1111u);
    EXPECT_EQ(list[0]->sentBytes(), 2222u);
    EXPECT_EQ(list[1]->interface().rawValue(), "eth9");
    EXPECT_EQ(list[1]->receivedBytes(), 0u);
    // Counts beyond 32 bits survive: 6442450944 is 6 << 30.
    EXPECT_EQ(list[2]->receivedBytes(), 6442450944u);

    NetworkUsage broken(std::make_shared<netif::ProcNetDevCounters>(kFixtures + "/absent"));
    // An unreadable file still gives one zeroed entry per requested interface.
    auto zeros = broken.getUsage({NetworkInterface("eth0")});
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_EQ(zeros[0]->receivedBytes(), 0u);
}

TEST(ObserverNetTraffic, FirstTickTotalsOnlyThenSpeeds) {
    Fixture f;
    // The sampler starts its timer on creation with these arguments.
    EXPECT_EQ(f.timer->repeating, 3);
    EXPECT_EQ(f.timer->deadline, 0);
    f.tick(1000000, 200000);
    // With no earlier reading only the totals go out.
    EXPECT_EQ(f.take(), (Events{"total 1000000 200000"}));
    f.tick(1300000, 230000);
    // The speed is the rise since the last reading, 1300000 - 1000000 and 230000 - 200000, sent
    // before the history and the totals.
    EXPECT_EQ(f.take(), (Events{"speed 300000 30000", "history 1", "total 1300000 230000"}));
    // A counter that went down moved nothing for that period.
    f.tick(500000, 240000);
    EXPECT_EQ(f.take(), (Events{"speed 0 10000", "history 2", "total 500000 240000"}));
    // Past 4 GiB nothing wraps: 5 GiB to 6 GiB is 1 GiB.
    f.tick(5ull << 30, 240000);
    // This tick's speed record makes history 3.
    f.take();
    f.tick(6ull << 30, 240000);
    EXPECT_EQ(f.take(), (Events{"speed 1073741824 0", "history 4", "total 6442450944 240000"}));
}

TEST(ObserverNetTraffic, PathUpdateBetweenTicksSkipsOneSpeedRecord) {
    Fixture f;
    f.tick(1000, 100);
    f.tick(2000, 200);
    f.take();
    // Satisfied, and the same interface: still a fresh start.
    f.monitor->report(pathOf({{"eth0", NetworkInterfaceType::wiredEthernet}}, {NetworkInterfaceType::wiredEthernet}));
    f.tick(3000, 300);
    // The report dropped the earlier reading, so this tick only sends totals and the next speed
    // counts from 3000; the history keeps its record, hence 2.
    EXPECT_EQ(f.take(), (Events{"total 3000 300"}));
    f.tick(4000, 400);
    EXPECT_EQ(f.take(), (Events{"speed 1000 100", "history 2", "total 4000 400"}));
    // Unsatisfied: nothing changes.
    f.monitor->report(pathOf({{"wlan0", NetworkInterfaceType::wifi}}, {NetworkInterfaceType::wifi}, false));
    f.tick(5000, 500);
    EXPECT_EQ(f.take(), (Events{"speed 1000 100", "history 3", "total 5000 500"}));
    // An unsatisfied path leaves the measured interface as it was.
    EXPECT_EQ(f.observer->activeNetworkInterface().rawValue(), "eth0");
}

TEST(ObserverNetTraffic, TheLastAvailableInterfaceOfAUsedTypeIsMeasured) {
    Fixture f;
    struct Case {
        std::set<NetworkInterfaceType> used;
        const char* measured;
    } cases[] = {
        {{NetworkInterfaceType::wiredEthernet, NetworkInterfaceType::wifi}, "wlan1"},
        {{NetworkInterfaceType::wiredEthernet}, "eth1"},
        {{NetworkInterfaceType::cellular}, "eth1"},  // no match: the last one measured stays
    };
    for (const auto& c : cases) {
        // Both interfaces are offered; when both types are in use, the later one in the list,
        // wlan1, is chosen.
        f.monitor->report(pathOf({{"eth1", NetworkInterfaceType::wiredEthernet}, {"wlan1", NetworkInterfaceType::wifi}},
                                 c.used));
        EXPECT_EQ(f.observer->activeNetworkInterface().rawValue(), c.measured);
    }
    // The measured interface's counters are the ones read.
    f.tick(10, 10, "lo");
    f.tick(7, 7, "eth1");
    // The lo-only reading has no eth1 entry, so its totals are 0 and it leaves no base: the next
    // tick again sends totals only, with no speed record.
    EXPECT_EQ(f.take(), (Events{"total 0 0", "total 7 7"}));
}

TEST(ObserverNetTraffic, SilentInterfaceNeverGetsASpeedRecord) {
    Fixture f;
    f.tick(0, 0);
    f.tick(0, 0);
    // Zero traffic gives no speed record and no history, even on the second reading.
    EXPECT_EQ(f.take(), (Events{"total 0 0", "total 0 0"}));
    EXPECT_TRUE(f.observer->netTrafficInfoList().empty());
}

TEST(ObserverNetTraffic, ReleasedSamplerCancelsItsMonitor) {
    auto timer = std::make_shared<ManualTimer>();
    auto monitor = std::make_shared<ManualPathMonitor>();
    {
        auto observer = ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(), monitor);
        timer->release();
    }
    // Releasing the handler left the scope's pointer as the sampler's only owner, so leaving the
    // scope destroyed it and cancelled the monitor once.
    EXPECT_EQ(monitor->cancels, 1);
    // The handler holds the sampler weakly: a late report finds it gone.
    monitor->report(pathOf({{"eth0", NetworkInterfaceType::wiredEthernet}}, {NetworkInterfaceType::wiredEthernet}));
}

// Which interface the sampler measures on the machine layouts users have, read through
// the real path reader from a fixture tree of each.
TEST(ObserverNetTraffic, MeasuredInterfacePerLayout) {
    // wlanDown is the same wlan0 but down; tun0, wg0 and wwan0 use type 65534, and tun0 also gets
    // tun_flags.
    const LinkFixture lo{"lo", 772, ""}, eth0{"eth0", 1, ""}, wlan0{"wlan0", 1, "wlan"}, br0{"br0", 1, "bridge"},
        docker0{"docker0", 1, "bridge"}, virbr0{"virbr0", 1, "bridge"}, vethHost{"veth9f3", 1, ""},
        tun0{"tun0", 65534, "", true, true}, wg0{"wg0", 65534, "wireguard"}, wwan0{"wwan0", 65534, "wwan"},
        wlanDown{"wlan0", 1, "wlan", false};
    // Across the layouts: of two default routes, eth0's at metric 100 is chosen over wlan0's at
    // 600; a bridge carrying the routes is measured instead of eth0; docker0 and virbr0, with only
    // local routes at metric 0, are passed over; a tunnel's default, whole, split or IPv6 in its
    // own table, leaves the physical interface measured; and wwan0, point-to-point, is measured
    // when it holds the default.
    struct Case {
        const char* layout;
        std::vector<LinkFixture> links;
        std::string routes, ipv6Routes;
        const char* measured;  // "" when nothing is measured
    } cases[] = {
        {"Ethernet with a default route", {lo, eth0, wlanDown}, defaultVia("eth0", 100) + lan("eth0", "0001A8C0", 100),
         ipv6LinkLocal("eth0"), "eth0"},
        {"Ethernet and Wi-Fi, Ethernet preferred", {lo, eth0, wlan0},
         defaultVia("wlan0", 600) + defaultVia("eth0", 100), "", "eth0"},
        {"bridge uplink", {lo, eth0, br0, vethHost},
         defaultVia("br0", 425) + lan("br0", "0001A8C0", 425), ipv6LinkLocal("br0") + ipv6LinkLocal("eth0"), "br0"},
        {"bridge uplink beside libvirt's bridge", {lo, eth0, br0, virbr0},
         lan("virbr0", "007AA8C0", 0) + defaultVia("br0", 425) + lan("br0", "0001A8C0", 425), "", "br0"},
        {"gateway-less LAN", {lo, eth0, wlan0, docker0},
         lan("docker0", "000011AC", 0) + lan("eth0", "0001A8C0", 100), ipv6LinkLocal("eth0") + ipv6LinkLocal("wlan0"),
         "eth0"},
        {"gateway-less LAN on a bridge", {lo, eth0, br0}, lan("br0", "0001A8C0", 425), ipv6LinkLocal("eth0"), "br0"},
        {"wwan raw-IP", {lo, wwan0, wlanDown}, defaultVia("wwan0", 700), "", "wwan0"},
        {"VPN over Ethernet", {lo, eth0, tun0},
         route("tun0", "00000000", "00000000", "0001", 0, "00000000") +
             route("eth0", "0A0B0C0D", "0101A8C0", "0007", 100, "FFFFFFFF") + lan("eth0", "0001A8C0", 100),
         ipv6DefaultVia("tun0"), "eth0"},
        {"VPN over Wi-Fi, physical default kept", {lo, wlan0, wg0}, defaultVia("wg0", 50) + defaultVia("wlan0", 600),
         "", "wlan0"},
        {"VPN with split default routes", {lo, eth0, tun0},
         route("tun0", "00000000", "00000000", "0001", 0, "00000080") +
             route("tun0", "00000080", "00000000", "0001", 0, "00000080") + defaultVia("eth0", 100),
         "", "eth0"},
        {"WireGuard default in its own table", {lo, wlan0, wg0}, defaultVia("wlan0", 600), ipv6DefaultVia("wg0"), "wlan0"},
        {"no routes at all", {lo, eth0}, "", ipv6LinkLocal("eth0"), ""},
    };
    // Each case gets its own tree, sampler and monitor; the path is read once through the real
    // reader and reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        LayoutTree tree(c.links, c.routes, c.ipv6Routes);
        auto timer = std::make_shared<ManualTimer>();
        auto monitor = std::make_shared<ManualPathMonitor>();
        auto observer = ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(), monitor);
        netif::NetworkPath path = tree.reader().read();
        monitor->report(path);
        EXPECT_EQ(observer->activeNetworkInterface().rawValue(), c.measured);
        // The path is satisfied exactly when something is measured, as the no-routes layout shows.
        EXPECT_EQ(path.satisfied, *c.measured != '\0');
        // Neither a tunnel nor a veth pair is ever offered for measuring.
        for (const auto& interface : path.availableInterfaces)
            EXPECT_TRUE(interface.name != "tun0" && interface.name != "wg0" && interface.name != "veth9f3" &&
                        interface.name != "lo")
                << interface.name;
        // Drops the handler so this case's sampler goes with the iteration.
        timer->release();
    }
}

TEST(ObserverNetTraffic, DefaultRouteAppearingOnAGatewayLessLanTakesOver) {
    // Only a LAN route on enp3s0 at first, no default anywhere.
    LayoutTree tree({{"lo", 772, ""}, {"enp3s0", 1, ""}, {"wlan0", 1, "wlan"}}, lan("enp3s0", "0001A8C0", 100), "");
    Fixture f;
    f.monitor->report(tree.reader().read());
    EXPECT_EQ(f.observer->activeNetworkInterface().rawValue(), "enp3s0");
    f.take();
    f.tick(1000, 100, "enp3s0");
    f.tick(2000, 200, "enp3s0");
    // Measuring works on the LAN-only interface: totals, then a speed and history record.
    EXPECT_EQ(f.take(), (Events{"total 1000 100", "speed 1000 100", "history 1", "total 2000 200"}));

    // Adds a default route through wlan0 beside the LAN route.
    tree.setRoutes(lan("enp3s0", "0001A8C0", 100) + defaultVia("wlan0", 600), "");
    netif::NetworkPath withGateway = tree.reader().read();
    EXPECT_NE(withGateway, f.monitor->currentPath());  // a real change, so the monitor reports it
    f.monitor->report(withGateway);
    // The interface with the default route takes over, though its metric, 600, is higher than the
    // LAN route's 100.
    EXPECT_EQ(f.observer->activeNetworkInterface().rawValue(), "wlan0");
    f.tick(50, 5, "wlan0");
    // The switch starts from no reading, so wlan0's first tick sends only totals.
    EXPECT_EQ(f.take(), (Events{"total 50 5"}));
}
