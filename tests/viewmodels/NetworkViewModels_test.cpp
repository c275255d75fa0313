/*
 * Tests the network card and details view models against a fake traffic observer. Speeds come from
 * the latest sample in bytes divided by three with integer division, the details' histories hold
 * each sample in MiB, and totals come only from their own subject. It also checks the
 * announcements per delivery, in the order the sampler publishes within one period, and checks
 * that all subscriptions end when the details model is released.
 */
#include <gtest/gtest.h>

#include "ChangeCounter.h"
#include "FakeSamplers.h"
#include "support/TestSupport.h"
#include "core/Localized.h"
#include "viewmodels/MonitoringNetworkDetailsViewModel.h"
#include "viewmodels/MonitoringNetworkViewModel.h"

namespace {

using testsupport::spinEventLoop;

// Speeds are byte sizes followed by a slash and the localised per-second unit.
std::string perSec(const std::string& bytes) { return bytes + "/" + Localized::sec(); }

TEST(MonitoringNetworkViewModels, ShowPlaceholdersWithAnEmptyHistory) {
    auto observer = std::make_shared<FakeObserverNetTraffic>();
    MonitoringNetworkViewModel card(observer);
    MonitoringNetworkDetailsViewModel details(observer);
    EXPECT_EQ(card.downloadSpeedFormatted(), "Zero KB/" + Localized::sec());
    EXPECT_EQ(card.uploadSpeedFormatted(), "Zero KB/" + Localized::sec());
    EXPECT_EQ(details.downloadSpeedFormatted(), "Zero KB/" + Localized::sec());
    EXPECT_TRUE(details.downloadSpeedHistory().empty());
    EXPECT_TRUE(details.uploadSpeedHistory().empty());
    EXPECT_EQ(details.totalDownloadDataFormatted(), "Zero " + Localized::MB());
    EXPECT_EQ(details.totalUploadDataFormatted(), "Zero " + Localized::MB());
}

TEST(MonitoringNetworkViewModels, SeedSpeedsAndHistoriesButNotTotals) {
    auto observer = std::make_shared<FakeObserverNetTraffic>();
    // The last sample gives the current speeds: 3000000 / 3 = 1000000 bytes reads 1.00 MB, and
    // 30000 / 3 = 10000 reads 10.00 KB.
    observer->history = {net(3145728, 0), net(3000000, 30000)};
    MonitoringNetworkViewModel card(observer);
    MonitoringNetworkDetailsViewModel details(observer);
    EXPECT_EQ(card.downloadSpeedFormatted(), perSec("1.00 MB"));
    EXPECT_EQ(card.uploadSpeedFormatted(), perSec("10.00 KB"));
    EXPECT_EQ(details.downloadSpeedFormatted(), perSec("1.00 MB"));
    // History values are bytes divided by 1048576, so 3145728 gives exactly 3.0.
    ASSERT_EQ(details.downloadSpeedHistory().size(), 2u);
    EXPECT_EQ(details.downloadSpeedHistory()[0], 3.0);  // per sample, not divided by the period
    EXPECT_DOUBLE_EQ(details.downloadSpeedHistory()[1], 3000000.0 / 1048576);
    EXPECT_DOUBLE_EQ(details.uploadSpeedHistory()[1], 30000.0 / 1048576);
    EXPECT_EQ(details.totalDownloadDataFormatted(), "Zero " + Localized::MB());
}

TEST(MonitoringNetworkViewModels, SpeedsUseIntegerDivisionAndLargeCountsDoNotOverflow) {
    auto observer = std::make_shared<FakeObserverNetTraffic>();
    MonitoringNetworkViewModel card(observer);
    // 4294967295 / 3 = 1431655765 bytes reads 1.43 GB without wrapping, while 2 / 3 truncates to
    // 0.
    observer->single.send(net(4294967295u, 2));
    spinEventLoop();
    EXPECT_EQ(card.uploadSpeedFormatted(), perSec("Zero KB"));
    EXPECT_EQ(card.downloadSpeedFormatted(), perSec("1.43 GB"));
    observer->single.send(net(0, 5));
    spinEventLoop();
    // 5 / 3 truncates to 1, which is shown in bytes.
    EXPECT_EQ(card.uploadSpeedFormatted(), perSec("1 byte"));
}

TEST(MonitoringNetworkViewModels, DetailsFollowTheSamplersPublishOrderOfOnePeriod) {
    auto observer = std::make_shared<FakeObserverNetTraffic>();
    MonitoringNetworkDetailsViewModel details(observer);
    std::vector<std::string> log;
    ChangeCounter changes(details, [&] {
        return std::to_string(details.downloadSpeedHistory().size()) + "|" + details.downloadSpeedFormatted() + "|" +
               details.totalDownloadDataFormatted();
    });

    std::vector<NetTrafficInfoPtr> full;
    // Thirty equal samples stand for a full history; shortened drops the first one, and full then
    // gets the record appended at its end.
    for (int i = 0; i < 30; ++i) full.push_back(net(3000, 3000));
    std::vector<NetTrafficInfoPtr> shortened(full.begin() + 1, full.end());
    const auto record = net(3000000, 30000);
    full.erase(full.begin());
    full.push_back(record);
    // Storage, single, storage, totals: the order in which the sampler publishes within one
    // period.
    observer->storage.send(shortened);
    observer->single.send(record);
    observer->storage.send(full);
    observer->totals.send(net(4000000000, 1000));
    spinEventLoop();

    EXPECT_EQ(changes.count, 8);  // two per delivery
    const std::string zeroTotals = "Zero " + Localized::MB();
    const std::string zeroSpeed = "Zero KB/" + Localized::sec();
    // Indices 1, 3, 5 and 7 hold the state after each delivery's second announcement.
    EXPECT_EQ(changes.seen.at(1), "29|" + zeroSpeed + "|" + zeroTotals);
    EXPECT_EQ(changes.seen.at(3), "29|" + perSec("1.00 MB") + "|" + zeroTotals);
    EXPECT_EQ(changes.seen.at(5), "30|" + perSec("1.00 MB") + "|" + zeroTotals);
    EXPECT_EQ(changes.seen.at(7), "30|" + perSec("1.00 MB") + "|4.00 GB");
    // 1000 bytes read 1.00 KB and 4000000000 bytes read 4.00 GB, in decimal units.
    EXPECT_EQ(details.totalUploadDataFormatted(), "1.00 KB");

    // An empty storage list clears the histories.
    observer->storage.send({});
    spinEventLoop();
    EXPECT_TRUE(details.uploadSpeedHistory().empty());
    EXPECT_EQ(details.totalDownloadDataFormatted(), "4.00 GB");  // totals only from their own subject
}

TEST(MonitoringNetworkViewModels, AllThreeSubscriptionsEndAtRelease) {
    auto observer = std::make_shared<FakeObserverNetTraffic>();
    auto details = std::make_unique<MonitoringNetworkDetailsViewModel>(observer);
    // The model is built with one totals subscriber, which the release must remove.
    EXPECT_EQ(observer->totals.subscriberCount(), 1u);
    observer->totals.send(net(1, 1));
    // The totals value is still queued when the model is destroyed.
    details.reset();
    spinEventLoop();
    EXPECT_EQ(observer->single.subscriberCount() + observer->storage.subscriberCount() +
                  observer->totals.subscriberCount(),
              0u);
}

}  // namespace
