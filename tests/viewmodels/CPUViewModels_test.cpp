/*
 * Checks how the CPU card, details and load-graph view models turn samples from a fake CPU
 * observer into formatted texts and histories. Each test builds view models around a
 * FakeObserverCPU, pushes samples through its single or storage subject, then drains the main
 * queue, because the view models receive deliveries there. ChangeCounter counts objectWillChange
 * announcements, which fixes how many each view model makes per delivery. Seeding from the stored
 * history is checked before any delivery.
 */
#include <gtest/gtest.h>

#include "ChangeCounter.h"
#include "FakeSamplers.h"
#include "support/TestSupport.h"
#include "viewmodels/CPULoadGraphViewModel.h"
#include "viewmodels/MonitoringCPUDetailsViewModel.h"
#include "viewmodels/MonitoringCPUViewModel.h"

namespace {

using testsupport::spinEventLoop;

// One sample's user, system and idle values, with the card text (whole percent) and the details'
// used and avaliable texts (two decimals).
struct CPUCase {
    double user, system, idle;
    const char *card, *used, *avaliable;
};

TEST(MonitoringCPUViewModels, MapEverySampleToTheirTexts) {
    // For 12.4+5.3, used is 17.70 %, the card rounds 17.7 to 18 % and avaliable is 100 − 17.7 =
    // 82.30 %; the 2.5, 0, 3 row still gives 97.50 %.
    const CPUCase cases[] = {
        {12.4, 5.3, 82.3, "18 %", "17.70 %", "82.30 %"},
        {0, 0, 100, "0 %", "0.00 %", "100.00 %"},
        {60, 40, 0, "100 %", "100.00 %", "0.00 %"},
        {2.5, 0, 97.5, "2 %", "2.50 %", "97.50 %"},  // printf rounds the half to even
        {2.5, 0, 3, "2 %", "2.50 %", "97.50 %"},     // idle has no influence
        {3.5, 0, 0, "4 %", "3.50 %", "96.50 %"},
    };
    for (const auto& c : cases) {
        auto observer = std::make_shared<FakeObserverCPU>();
        MonitoringCPUViewModel card(observer);
        MonitoringCPUDetailsViewModel details(observer);
        observer->single.send(cpu(c.user, c.system, c.idle));
        // Until the main queue is drained, the view models still show their previous texts.
        spinEventLoop();
        EXPECT_EQ(card.loadPercentFormatted(), c.card) << c.user << "+" << c.system;
        EXPECT_EQ(details.totalUsedPercentFormatted(), c.used);
        EXPECT_EQ(details.totalAvaliablePercentFormatted(), c.avaliable);
    }
}

TEST(MonitoringCPUViewModels, ShowPlaceholdersUntilTheFirstSampleAndSeedFromTheLastStoredOne) {
    auto empty = std::make_shared<FakeObserverCPU>();
    MonitoringCPUViewModel card(empty);
    MonitoringCPUDetailsViewModel details(empty);
    // Before any sample, the details placeholder has one decimal (0.0 %), unlike the two decimals
    // shown after a sample.
    EXPECT_EQ(card.loadPercentFormatted(), "0 %");
    EXPECT_EQ(details.totalUsedPercentFormatted(), "0.0 %");
    EXPECT_EQ(details.totalAvaliablePercentFormatted(), "0.0 %");
    EXPECT_FALSE(card.isHover());
    EXPECT_FALSE(card.isShowDetails());

    auto stored = std::make_shared<FakeObserverCPU>();
    // Only the last stored sample seeds the texts: 12.4+5.3 gives 18 %, not the 95 of the first.
    stored->history = {cpu(90, 5), cpu(12.4, 5.3)};
    MonitoringCPUViewModel seededCard(stored);
    MonitoringCPUDetailsViewModel seededDetails(stored);
    EXPECT_EQ(seededCard.loadPercentFormatted(), "18 %");  // before any delivery
    EXPECT_EQ(seededDetails.totalUsedPercentFormatted(), "17.70 %");
    EXPECT_EQ(seededDetails.totalAvaliablePercentFormatted(), "82.30 %");
}

TEST(MonitoringCPUViewModels, AnnounceOncePerSampleOnTheCardAndTwiceInTheDetails) {
    auto observer = std::make_shared<FakeObserverCPU>();
    MonitoringCPUViewModel card(observer);
    MonitoringCPUDetailsViewModel details(observer);
    ChangeCounter cardChanges(card), detailsChanges(details);
    observer->single.send(cpu(1, 1));
    observer->single.send(cpu(1, 1));  // unchanged texts are assigned again
    spinEventLoop();
    // Two identical samples give 2 announcements on the card and 4 in the details, one and two per
    // sample.
    EXPECT_EQ(cardChanges.count, 2);
    EXPECT_EQ(detailsChanges.count, 4);
}

TEST(MonitoringCPUViewModels, ASampleDeliveredAfterReleaseChangesNothing) {
    auto observer = std::make_shared<FakeObserverCPU>();
    auto card = std::make_shared<MonitoringCPUViewModel>(observer);
    auto details = std::make_shared<MonitoringCPUDetailsViewModel>(observer);
    std::weak_ptr<MonitoringCPUViewModel> weakCard = card;
    observer->single.send(cpu(30, 30));  // queued on the main queue
    // Both view models are released while the delivery is still queued; afterwards the subject
    // must have no subscribers left.
    card.reset();
    details.reset();
    spinEventLoop();
    EXPECT_TRUE(weakCard.expired());  // not revived by the queued value
    EXPECT_EQ(observer->single.subscriberCount(), 0u);
}

TEST(MonitoringCPUViewModels, CardStateTogglesWithOneAnnouncementEachAndCardsAreIndependent) {
    auto observer = std::make_shared<FakeObserverCPU>();
    MonitoringCPUViewModel first(observer), second(observer);
    ChangeCounter changes(first);
    first.toggleShowDetails();
    EXPECT_TRUE(first.isShowDetails());
    EXPECT_FALSE(second.isShowDetails());
    first.toggleShowDetails();
    EXPECT_FALSE(first.isShowDetails());
    first.setIsHover(true);
    // Two toggles and one hover change make three announcements on first, while second keeps its
    // own state although it shares the observer.
    EXPECT_EQ(changes.count, 3);
    EXPECT_FALSE(second.isHover());
}

TEST(CPULoadGraphViewModel, FollowsTheStoredHistoryAndFormatsTheLastValues) {
    auto observer = std::make_shared<FakeObserverCPU>();
    {
        CPULoadGraphViewModel graph(observer);
        EXPECT_TRUE(graph.userLoadPercentHistory().empty());
        EXPECT_EQ(graph.userLoadPercentFormatted(), "0.0 %");
        EXPECT_EQ(graph.systemLoadPercentFormatted(), "0.0 %");
    }
    observer->history = {cpu(1, 2), cpu(7.25, 12.5, 80.25)};
    CPULoadGraphViewModel graph(observer);
    // Each series takes one part of every stored sample in order; the formatted texts come from
    // the last sample, 7.25 and 12.5.
    EXPECT_EQ(graph.userLoadPercentHistory(), (std::vector<double>{1, 7.25}));
    EXPECT_EQ(graph.systemLoadPercentHistory(), (std::vector<double>{2, 12.5}));
    EXPECT_EQ(graph.userLoadPercentFormatted(), "7.25 %");
    EXPECT_EQ(graph.systemLoadPercentFormatted(), "12.50 %");
}

TEST(CPULoadGraphViewModel, AFullHistoryTickDeliversTwentyNineThenThirtyWithFourAnnouncements) {
    auto observer = std::make_shared<FakeObserverCPU>();
    CPULoadGraphViewModel graph(observer);
    ChangeCounter changes(graph);
    std::vector<CPUInfoPtr> history;
    for (int i = 0; i < 30; ++i) history.push_back(cpu(i, 2 * i));
    // Dropping the first of thirty samples leaves 29, whose first system value is 2 × 1 = 2.
    std::vector<CPUInfoPtr> shortened(history.begin() + 1, history.end());

    observer->storage.send(shortened);
    spinEventLoop();
    EXPECT_EQ(graph.userLoadPercentHistory().size(), 29u);
    EXPECT_EQ(graph.systemLoadPercentHistory().front(), 2);
    // The history then shifts by one and gains 50+25, so it holds thirty again.
    history.erase(history.begin());
    history.push_back(cpu(50, 25));
    observer->storage.send(history);
    spinEventLoop();
    EXPECT_EQ(graph.userLoadPercentHistory().size(), 30u);
    EXPECT_EQ(graph.userLoadPercentHistory().back(), 50);
    EXPECT_EQ(graph.systemLoadPercentFormatted(), "25.00 %");
    // Two deliveries of two announcements each give four.
    EXPECT_EQ(changes.count, 4);

    // An empty history clears both series and brings back the 0.0 % placeholder.
    observer->storage.send({});
    spinEventLoop();
    EXPECT_TRUE(graph.systemLoadPercentHistory().empty());
    EXPECT_EQ(graph.userLoadPercentFormatted(), "0.0 %");
}

}  // namespace
