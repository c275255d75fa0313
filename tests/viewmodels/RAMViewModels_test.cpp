/*
 * Sends RAM samples through FakeObserverRAM to the card, details and doughnut graph view models,
 * and checks their texts and how many announcements they make. A sample sent on observer->single
 * arrives only after spinEventLoop. Samples already in observer->history seed the initial values,
 * and the last one wins. Used memory is appMemory plus wired plus compressed, avaliable is total
 * minus used, and the card shows used over total, with nothing clamped.
 */
#include <gtest/gtest.h>

#include "ChangeCounter.h"
#include "FakeSamplers.h"
#include "support/TestSupport.h"
#include "core/Localized.h"
#include "viewmodels/MonitoringRAMDetailsViewModel.h"
#include "viewmodels/MonitoringRAMViewModel.h"
#include "viewmodels/RAMLoadGraphViewModel.h"

namespace {

using testsupport::spinEventLoop;

// Adds a blank and the localized unit, e.g. gb("6.00") gives "6.00 " plus Localized::GB().
std::string gb(const std::string& number) { return number + " " + Localized::GB(); }

struct RAMCase {
    double appMemory, wired, compressed, total;
    std::string card, used, avaliable;
};

TEST(MonitoringRAMViewModels, MapEverySampleToTheirTexts) {
    // 10 of 16 is 62.5 and 18 of 16 is 112.5; like printf, these ties round to the even digit. A
    // zero total gives nan, or inf when something is used.
    const RAMCase cases[] = {
        {6.5, 2.25, 1.25, 16, "62 %", gb("10.00"), gb("6.00")},
        {10, 5, 3, 16, "112 %", gb("18.00"), gb("-2.00")},  // nothing is clamped
        {0, 0, 0, 0, "nan %", gb("0.00"), gb("0.00")},
        {1, 0, 0, 0, "inf %", gb("1.00"), gb("-1.00")},
    };
    for (const auto& c : cases) {
        auto observer = std::make_shared<FakeObserverRAM>();
        MonitoringRAMViewModel card(observer);
        MonitoringRAMDetailsViewModel details(observer);
        ChangeCounter cardChanges(card), detailsChanges(details);
        observer->single.send(ram(c.appMemory, c.wired, c.compressed, c.total));
        spinEventLoop();
        EXPECT_EQ(card.loadPercentFormatted(), c.card);
        EXPECT_EQ(details.usedMemoryFormatted(), c.used);
        EXPECT_EQ(details.avaliableMemoryFormatted(), c.avaliable);
        // The card announces once per sample and the details twice; both counts are pinned.
        EXPECT_EQ(cardChanges.count, 1);
        EXPECT_EQ(detailsChanges.count, 2);
    }
}

TEST(MonitoringRAMViewModels, ShowPlaceholdersThenSeedFromTheLastStoredSample) {
    auto observer = std::make_shared<FakeObserverRAM>();
    {
        MonitoringRAMViewModel card(observer);
        MonitoringRAMDetailsViewModel details(observer);
        // With no stored sample the card shows "0 %" and the details show "Zero" placeholders.
        EXPECT_EQ(card.loadPercentFormatted(), "0 %");
        EXPECT_EQ(details.usedMemoryFormatted(), "Zero " + Localized::GB());
        EXPECT_EQ(details.avaliableMemoryFormatted(), "Zero " + Localized::GB());
    }
    OVRAMInfo::Values v;
    v.appMemory = 6.5, v.wired = 2.25, v.compressed = 1.25, v.total = 16;
    v.free = 99, v.active = 99, v.inactive = 99, v.cachedFiles = 99;  // not read
    // The last stored sample seeds the view models; the first one, 3 of 16, would have shown 19 %.
    observer->history = {ram(1, 1, 1, 16), std::make_shared<OVRAMInfo>(v)};
    MonitoringRAMViewModel card(observer);
    MonitoringRAMDetailsViewModel details(observer);
    EXPECT_EQ(card.loadPercentFormatted(), "62 %");
    EXPECT_EQ(details.usedMemoryFormatted(), gb("10.00"));
    EXPECT_EQ(details.avaliableMemoryFormatted(), gb("6.00"));
}

TEST(RAMLoadGraphViewModel, StartsFromZeroAndMapsEachSampleWithFiveAnnouncements) {
    auto observer = std::make_shared<FakeObserverRAM>();
    RAMLoadGraphViewModel graph(observer);
    // Before any sample the graph shows "Zero" placeholders and an item of zeros.
    EXPECT_EQ(graph.totalMemory(), "Zero");
    EXPECT_EQ(graph.appMemoryGbFormatted(), "Zero " + Localized::GB());
    EXPECT_EQ(graph.ramLoadItem().totalGb(), 0);
    EXPECT_EQ(graph.ramLoadItem().avaliableGb(), 0);

    ChangeCounter changes(graph);
    observer->single.send(ram(9.5, 2.25, 1.5, 16));
    spinEventLoop();
    const auto item = graph.ramLoadItem();
    EXPECT_EQ(item.appMemoryGb(), 9.5);
    // avaliable is 16 minus 9.5, 2.25 and 1.5, which is 2.75; reserved carries the wired amount.
    EXPECT_EQ(item.avaliableGb(), 2.75);
    EXPECT_EQ(item.compressedGb(), 1.5);
    EXPECT_EQ(item.reservedGb(), 2.25);
    EXPECT_EQ(item.totalGb(), 16);
    EXPECT_EQ(graph.totalMemory(), "16.00");
    EXPECT_EQ(graph.appMemoryGbFormatted(), gb("9.50"));
    EXPECT_EQ(graph.reservedMemoryGbFormatted(), gb("2.25"));
    EXPECT_EQ(graph.compressedMemoryGbFormatted(), gb("1.50"));
    // One sample raises five announcements.
    EXPECT_EQ(changes.count, 5);

    observer->single.send(ram(9.5, 2.25, 1.5, 16));
    spinEventLoop();
    EXPECT_FALSE(graph.ramLoadItem() == item);  // same amounts, new id
    // The same item read twice compares equal, so the id is fixed per sample, not per read.
    EXPECT_TRUE(graph.ramLoadItem() == graph.ramLoadItem());

    observer->single.send(ram(10, 4, 4, 16));
    spinEventLoop();
    // 10 + 4 + 4 is 18 of 16, so avaliable goes to -2 unclamped.
    EXPECT_EQ(graph.ramLoadItem().avaliableGb(), -2);
}

TEST(RAMLoadGraphViewModel, SeedsFromTheStoredSample) {
    auto observer = std::make_shared<FakeObserverRAM>();
    observer->history = {ram(9.5, 2.25, 1.5, 16)};
    RAMLoadGraphViewModel graph(observer);
    EXPECT_EQ(graph.ramLoadItem().avaliableGb(), 2.75);
    EXPECT_EQ(graph.totalMemory(), "16.00");
}

}  // namespace
