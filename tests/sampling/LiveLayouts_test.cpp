// The samplers' readers on machine layouts that scripts/layouts-check.sh builds in
// private network and mount namespaces. Disabled by default: each needs its layout and
// the script's independent reference in the environment:
// - ORVELIN_LAYOUT_INTERFACE: the interface that must be measured ("" for none);
// - ORVELIN_LAYOUT_PREFIX, ORVELIN_LAYOUT_VOLUMES: the volumes below a mount folder,
//   "url name" each, ';' between them, in mount order;
// - ORVELIN_LAYOUT_ROOT, ORVELIN_LAYOUT_FILES: where to search, and "count bytes".
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "ManualTimer.h"
#include "platform/files/ParallelFileSearch.h"
#include "platform/netif/RtnetlinkPathMonitor.h"
#include "platform/volumes/MountedVolumes.h"
#include "sampling/NetworkUsage.h"
#include "sampling/ObserverNetTraffic.h"
#include "support/TestSupport.h"

namespace {

std::string environment(const char* name) {
    // An unset variable reads as empty; the tests that need a value assert it is not.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Byte counters of each interface under /sys/class/net, keyed by name. Entries beginning with a
// dot (. and ..) are skipped, a counter that cannot be read stays 0, and an unreadable directory
// gives an empty map.
std::map<std::string, std::pair<unsigned long long, unsigned long long>> sysCounters() {
    std::map<std::string, std::pair<unsigned long long, unsigned long long>> counters;
    DIR* dir = ::opendir("/sys/class/net");
    if (!dir) return counters;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name[0] == '.') continue;
        unsigned long long rx = 0, tx = 0;
        std::ifstream("/sys/class/net/" + name + "/statistics/rx_bytes") >> rx;
        std::ifstream("/sys/class/net/" + name + "/statistics/tx_bytes") >> tx;
        counters[name] = {rx, tx};
    }
    ::closedir(dir);
    return counters;
}

}  // namespace

TEST(LiveLayouts, DISABLED_MeasuredInterface) {
    std::string expected = environment("ORVELIN_LAYOUT_INTERFACE");
    auto timer = std::make_shared<ManualTimer>();
    auto monitor = std::make_shared<netif::RtnetlinkPathMonitor>();
    auto observer = ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(), monitor);
    std::vector<NetTrafficInfoPtr> speeds;
    auto sub = observer->didCheckNetTraffic().sink([&](const NetTrafficInfoPtr& i) { speeds.push_back(i); });
    // The monitor reports at once; an unsatisfied path never sets an interface.
    testsupport::waitUntil([&] { return !observer->activeNetworkInterface().rawValue().empty(); }, 2000);
    // The wait's result is ignored: when no interface is expected it just times out, and measured
    // stays empty.
    std::string measured = observer->activeNetworkInterface().rawValue();
    // The first fire is the baseline; the second, 3 s later, gives the one speed record, compared
    // with the /sys counters read around the same span.
    timer->fire();
    auto before = sysCounters();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    timer->fire();
    auto after = sysCounters();
    std::cout << "measured: " << (measured.empty() ? "(none)" : measured);
    if (!speeds.empty()) std::cout << " received " << speeds[0]->receivedBytes() << " sent " << speeds[0]->sentBytes();
    std::cout << "\n/sys over the same 3 s:";
    // Every interface but loopback is printed for diagnosis; one that appeared during the sleep
    // gets a zero before entry from operator[].
    for (const auto& [name, counters] : after) {
        if (name == "lo") continue;
        std::cout << " " << name << " rx " << counters.first - before[name].first << " tx "
                  << counters.second - before[name].second << ";";
    }
    std::cout << "\n";
    EXPECT_EQ(measured, expected);
    if (!measured.empty()) {
        ASSERT_EQ(speeds.size(), 1u);
        // Read a moment apart from the sampler's readings: equal unless a packet fell between.
        auto rx = after[measured].first - before[measured].first, tx = after[measured].second - before[measured].second;
        // Tolerance is 64 KiB plus 1 %: for rx of 1,000,000 bytes, 65536 + 10000 = 75536.
        EXPECT_NEAR(static_cast<double>(speeds[0]->receivedBytes()), static_cast<double>(rx), 65536 + rx * 0.01);
        EXPECT_NEAR(static_cast<double>(speeds[0]->sentBytes()), static_cast<double>(tx), 65536 + tx * 0.01);
    }
    timer->release();
}

TEST(LiveLayouts, DISABLED_VolumesBelowAFolder) {
    std::string prefix = environment("ORVELIN_LAYOUT_PREFIX");
    ASSERT_FALSE(prefix.empty());
    auto records = volumes::MountedVolumes().mountedVolumes();
    ASSERT_TRUE(records);
    std::string listed;
    // Each record is printed; those whose url starts with the prefix (rfind at 0) are joined as
    // "url name", ';' between, in the order the records come, and a missing name shows as "?".
    for (const auto& r : *records) {
        std::cout << "volume " << r.url << " name \"" << r.name.value_or("?") << "\" internal "
                  << (r.isInternal ? (*r.isInternal ? "yes" : "no") : "?") << " total "
                  << r.totalCapacity.value_or(-1) << "\n";
        if (r.url.rfind(prefix, 0) == 0) listed += (listed.empty() ? "" : ";") + r.url + " " + r.name.value_or("?");
    }
    // The joined string must match the script's list exactly, order included.
    EXPECT_EQ(listed, environment("ORVELIN_LAYOUT_VOLUMES"));
}

TEST(LiveLayouts, DISABLED_FilesOfAFileSystem) {
    std::string root = environment("ORVELIN_LAYOUT_ROOT");
    ASSERT_FALSE(root.empty());
    // Never set, so the search has to run to finished.
    std::atomic<bool> stop{false};
    files::FileSearchQuery query{root, 102400, std::chrono::system_clock::now() - std::chrono::hours(24 * 30)};
    auto result = files::ParallelFileSearch().search(query, stop);
    ASSERT_EQ(result.status, files::FileSearchResult::Status::finished);
    long long bytes = 0;
    for (const auto& f : result.files) bytes += f.size;
    std::ostringstream found;
    // Files and their summed sizes as "count bytes", compared exactly with the script's figures.
    found << result.files.size() << " " << bytes;
    std::cout << "search of " << root << ": " << found.str() << " (files, bytes)\n";
    EXPECT_EQ(found.str(), environment("ORVELIN_LAYOUT_FILES"));
}
