#include <gtest/gtest.h>

#include "ManualTimer.h"
#include "sampling/ObserverNetTraffic.h"

using netlink::NetworkInterfaceType;
using netlink::NetworkPath;

namespace {

const std::string kFixtures = std::string(ORVELIN_TEST_SOURCE_DIR) + "/platform/netlink/fixtures";

class ScriptedCounters : public netlink::IInterfaceCountersSource {
public:
    std::optional<std::vector<netlink::InterfaceCounters>> interfaceCounters() override { return next; }
    std::optional<std::vector<netlink::InterfaceCounters>> next;
};

// Reports nothing by itself; the test hands paths to the sampler's handler.
class ManualPathMonitor : public netlink::INetworkPathMonitor {
public:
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

NetworkPath pathOf(std::vector<netlink::NetworkPathInterface> interfaces, std::set<NetworkInterfaceType> used,
                   bool satisfied = true) {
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
        monitor->report(pathOf({{"eth0", NetworkInterfaceType::wiredEthernet}}, {NetworkInterfaceType::wiredEthernet}));
    }
    ~Fixture() { timer->release(); }
    void tick(std::uint64_t received, std::uint64_t sent, const std::string& name = "eth0") {
        counters->next = std::vector<netlink::InterfaceCounters>{{"lo", 5, 5}, {name, received, sent}};
        timer->fire();
    }
    std::vector<std::string> take() { return std::exchange(events, {}); }

    std::shared_ptr<ManualTimer> timer;
    std::shared_ptr<ScriptedCounters> counters;
    std::shared_ptr<ManualPathMonitor> monitor;
    std::shared_ptr<ObserverNetTraffic> observer;
    std::vector<std::string> events;
    std::vector<combine::AnyCancellable> subs;
};

using Events = std::vector<std::string>;

}  // namespace

TEST(NetworkUsage, CountersOfTheRequestedInterfaces) {
    NetworkUsage usage(std::make_shared<netlink::ProcNetDevCounters>(kFixtures + "/proc/dev"));
    auto list = usage.getUsage({NetworkInterface("wlan0"), NetworkInterface("eth9"), NetworkInterface("eth0")});
    ASSERT_EQ(list.size(), 3u);
    // wlan0 is listed twice: the later entry stays.
    EXPECT_EQ(list[0]->receivedBytes(), 1111u);
    EXPECT_EQ(list[0]->sentBytes(), 2222u);
    EXPECT_EQ(list[1]->interface().rawValue(), "eth9");
    EXPECT_EQ(list[1]->receivedBytes(), 0u);
    EXPECT_EQ(list[2]->receivedBytes(), 6442450944u);

    NetworkUsage broken(std::make_shared<netlink::ProcNetDevCounters>(kFixtures + "/absent"));
    auto zeros = broken.getUsage({NetworkInterface("eth0")});
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_EQ(zeros[0]->receivedBytes(), 0u);
}

TEST(ObserverNetTraffic, FirstTickTotalsOnlyThenSpeeds) {
    Fixture f;
    EXPECT_EQ(f.timer->repeating, 3);
    EXPECT_EQ(f.timer->deadline, 0);
    f.tick(1000000, 200000);
    EXPECT_EQ(f.take(), (Events{"total 1000000 200000"}));
    f.tick(1300000, 230000);
    EXPECT_EQ(f.take(), (Events{"speed 300000 30000", "history 1", "total 1300000 230000"}));
    // A counter that went down moved nothing for that period.
    f.tick(500000, 240000);
    EXPECT_EQ(f.take(), (Events{"speed 0 10000", "history 2", "total 500000 240000"}));
    // Past 4 GiB nothing wraps: 5 GiB to 6 GiB is 1 GiB.
    f.tick(5ull << 30, 240000);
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
    EXPECT_EQ(f.take(), (Events{"total 3000 300"}));
    f.tick(4000, 400);
    EXPECT_EQ(f.take(), (Events{"speed 1000 100", "history 2", "total 4000 400"}));
    // Unsatisfied: nothing changes.
    f.monitor->report(pathOf({{"wlan0", NetworkInterfaceType::wifi}}, {NetworkInterfaceType::wifi}, false));
    f.tick(5000, 500);
    EXPECT_EQ(f.take(), (Events{"speed 1000 100", "history 3", "total 5000 500"}));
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
        f.monitor->report(pathOf({{"eth1", NetworkInterfaceType::wiredEthernet}, {"wlan1", NetworkInterfaceType::wifi}},
                                 c.used));
        EXPECT_EQ(f.observer->activeNetworkInterface().rawValue(), c.measured);
    }
    // The measured interface's counters are the ones read.
    f.tick(10, 10, "lo");
    f.tick(7, 7, "eth1");
    EXPECT_EQ(f.take(), (Events{"total 0 0", "total 7 7"}));
}

TEST(ObserverNetTraffic, SilentInterfaceNeverGetsASpeedRecord) {
    Fixture f;
    f.tick(0, 0);
    f.tick(0, 0);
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
    EXPECT_EQ(monitor->cancels, 1);
    // The handler holds the sampler weakly: a late report finds it gone.
    monitor->report(pathOf({{"eth0", NetworkInterfaceType::wiredEthernet}}, {NetworkInterfaceType::wiredEthernet}));
}
