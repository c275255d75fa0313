/*
 * Tests the internal-disk and connected-devices view models, card and details, against a fake disk
 * observer. It covers how they seed from the observer's disk list at construction, which disks
 * each one picks and how sizes are formatted. It also covers how later deliveries on the internal
 * and storage subjects replace their state and announce changes.
 */
#include <gtest/gtest.h>

#include "ChangeCounter.h"
#include "FakeSamplers.h"
#include "support/TestSupport.h"
#include "core/Localized.h"
#include "viewmodels/MonitoringConnectedDevicesDetailsViewModel.h"
#include "viewmodels/MonitoringConnectedDevicesViewModel.h"
#include "viewmodels/MonitoringInternalDiskDetailsViewModel.h"
#include "viewmodels/MonitoringInternalDiskViewModel.h"

namespace {

using testsupport::spinEventLoop;

// Sizes show two decimals followed by the localised GB unit.
std::string gb(const std::string& number) { return number + " " + Localized::GB(); }

TEST(MonitoringInternalDiskViewModels, KeepPlaceholdersWithoutAnInternalDisk) {
    auto observer = std::make_shared<FakeObserverDisks>();
    // Only an external disk is listed, so both models keep their placeholders.
    observer->disks = {disk("USB", 64, 10, 54, false)};
    MonitoringInternalDiskViewModel card(observer);
    MonitoringInternalDiskDetailsViewModel details(observer);
    EXPECT_EQ(card.freeSpaceFormatted(), "...");
    EXPECT_EQ(card.diskName(), "Internal");
    EXPECT_EQ(details.usedSpaceFormatted(), "Zero " + Localized::GB());
    EXPECT_EQ(details.avaliableSpaceFormatted(), "Zero " + Localized::GB());
    EXPECT_EQ(details.diskName(), "Internal");
}

TEST(MonitoringInternalDiskViewModels, SeedFromTheFirstInternalDiskAndFollowItsRecord) {
    auto observer = std::make_shared<FakeObserverDisks>();
    // The first internal disk in list order is used, not the second one; 412.3456 rounds to 412.35
    // and 87.654 rounds to 87.65.
    observer->disks = {disk("USB", 64, 10, 54, false), disk("System", 500, 412.3456, 87.654, true),
                       disk("Second", 100, 1, 99, true)};
    MonitoringInternalDiskViewModel card(observer);
    MonitoringInternalDiskDetailsViewModel details(observer);
    EXPECT_EQ(card.diskName(), "System");
    EXPECT_EQ(card.freeSpaceFormatted(), gb("87.65"));
    EXPECT_EQ(details.usedSpaceFormatted(), gb("412.35"));
    EXPECT_EQ(details.avaliableSpaceFormatted(), gb("87.65"));

    ChangeCounter cardChanges(card, [&] { return card.diskName(); });
    ChangeCounter detailsChanges(details);
    // Only the internal subject is sent, so the observer's disk list stays as it was.
    observer->internal.send(disk("Renamed", 500, 500, 0, true));
    spinEventLoop();
    EXPECT_EQ(card.freeSpaceFormatted(), gb("0.00"));
    EXPECT_EQ(card.diskName(), "Renamed");
    EXPECT_EQ(cardChanges.seen, (std::vector<std::string>{"Renamed"}));  // name set before the one announcement
    EXPECT_EQ(details.diskName(), "System");  // the details keep the name of their creation
    EXPECT_EQ(details.usedSpaceFormatted(), gb("500.00"));
    EXPECT_EQ(detailsChanges.count, 2);
}

TEST(MonitoringConnectedDevicesViewModels, ListTheExternalDisksInOrder) {
    auto observer = std::make_shared<FakeObserverDisks>();
    // The internal disk sits between the two externals and must be skipped, keeping A before B.
    observer->disks = {disk("A", 500, 123.456, 376.544, false), disk("System", 500, 1, 499, true),
                       disk("B", 0, 0, 0, false)};
    MonitoringConnectedDevicesViewModel card(observer);
    MonitoringConnectedDevicesDetailsViewModel details(observer);

    auto devices = card.connectedDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name(), "A");
    EXPECT_EQ(devices[0].availiableCapacity(), gb("376.54"));
    EXPECT_EQ(devices[1].name(), "B");

    auto disks = details.connectedDisks();
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[0].size(), gb("500.00"));
    EXPECT_EQ(disks[0].usageSize(), gb("123.46"));
    EXPECT_EQ(disks[0].availableSize(), gb("376.54"));
    // 123.456 used of 500 gives 123.456 / 500 * 100 = 24.6912.
    EXPECT_DOUBLE_EQ(disks[0].usagePercentage(), 24.6912);
    EXPECT_TRUE(std::isnan(disks[1].usagePercentage()));  // passed on; the bar clamps
    EXPECT_EQ(details.makeConnectedDiskItem(*disk("C", 10, 0, 10, false)).usagePercentage(), 0);
}

TEST(MonitoringConnectedDevicesViewModels, EveryDeliveryReplacesTheItemsWithFreshIds) {
    auto observer = std::make_shared<FakeObserverDisks>();
    MonitoringConnectedDevicesViewModel card(observer);
    MonitoringConnectedDevicesDetailsViewModel details(observer);
    // With no disks in the observer, both lists start empty.
    EXPECT_TRUE(card.connectedDevices().empty());
    EXPECT_TRUE(details.connectedDisks().empty());
    ChangeCounter cardChanges(card), detailsChanges(details);

    const std::vector<DiskInfoPtr> list = {disk("A", 100, 50, 50, false)};
    observer->storage.send(list);
    spinEventLoop();
    const auto firstCard = card.connectedDevices().at(0);
    const auto firstRow = details.connectedDisks().at(0);
    // Sending the same list again still counts as a change and gets new ids, so deliveries are not
    // skipped by comparing lists.
    observer->storage.send(list);
    spinEventLoop();
    EXPECT_EQ(card.connectedDevices().at(0).availiableCapacity(), firstCard.availiableCapacity());
    EXPECT_NE(card.connectedDevices().at(0).id(), firstCard.id());
    EXPECT_NE(details.connectedDisks().at(0).id(), firstRow.id());
    EXPECT_EQ(cardChanges.count, 2);
    EXPECT_EQ(detailsChanges.count, 2);

    // A delivery that holds only an internal disk empties both lists.
    observer->storage.send({disk("System", 1, 1, 0, true)});
    spinEventLoop();
    EXPECT_TRUE(card.connectedDevices().empty());
    EXPECT_TRUE(details.connectedDisks().empty());
}

}  // namespace
