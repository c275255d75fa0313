/*
 * Tests the internal disk usage graph view model. It takes the internal disk's total and free
 * space from the disk observer, turns a categorizer delivery given in bytes into slices in whole
 * gigabytes plus an other slice and an available slice, and caches the shown slices through the
 * config when hidden. The fixture shares one config, disk observer and categorizer between all the
 * models it makes. This lets tests check that the search starts on appearance, stops only when the
 * last shown model goes away, and that the cache is read on appearance and written on
 * disappearance.
 */
#include "viewmodels/InternalDiskUsageGraphViewModel.h"

#include <gtest/gtest.h>

#include "ChangeCounter.h"
#include "FakeSamplers.h"
#include "core/Localized.h"
#include "sampling/OVFoundFileCategory.h"
#include "support/TestSupport.h"

namespace {

using testsupport::spinEventLoop;
using T = InternalDiskUsageType;

// Makes one category per found-file type, in that order, taking sizes in bytes by position and 0
// for the rest.
std::vector<FoundFileCategoryPtr> categories(const std::vector<std::int64_t>& sizes) {
    std::vector<FoundFileCategoryPtr> list;
    std::size_t i = 0;
    for (auto type : allFoundFileCategoryTypes()) {
        list.push_back(std::make_shared<OVFoundFileCategory>("type", type, i < sizes.size() ? sizes[i] : 0));
        ++i;
    }
    return list;
}

std::vector<T> types(const std::vector<DiskFileSpaceUsageItem>& items) {
    std::vector<T> result;
    for (const auto& item : items) result.push_back(item.type());
    return result;
}

struct Fixture : ::testing::Test {
    std::shared_ptr<FakeConfig> config = std::make_shared<FakeConfig>();
    std::shared_ptr<FakeObserverDisks> disks = std::make_shared<FakeObserverDisks>();
    std::shared_ptr<FakeFileCategorization> categorizer = std::make_shared<FakeFileCategorization>();

    // An external disk comes first, so the model must pick the internal one: 500 total, 400 used,
    // 100 free.
    Fixture() { disks->disks = {disk("USB", 1, 1, 0, false), disk("System", 500, 400, 100, true)}; }
    std::unique_ptr<InternalDiskUsageGraphViewModel> make() {
        return std::make_unique<InternalDiskUsageGraphViewModel>(config, disks, categorizer);
    }
};

TEST_F(Fixture, BuildsNineSlicesFromSevenCategoriesInMixedUnits) {
    auto model = make();
    EXPECT_EQ(model->totalSpace(), 500);
    EXPECT_EQ(model->avaliableSpace(), 100);
    EXPECT_EQ(model->totalSpaceFormatted(), "500.00");
    model->onAppear();
    ChangeCounter changes(*model);
    // 2 GiB, one byte under 1 GiB, and 3 GiB go to the first three categories.
    categorizer->found.send(categories({2147483648, 1073741823, 3221225472}));
    spinEventLoop();

    const auto items = model->fileSpaceItems();
    EXPECT_EQ(types(items), (std::vector<T>{T::applications, T::archives, T::documents, T::images, T::music, T::videos,
                                            T::unknown, T::other, T::available}));
    std::vector<double> sizes;
    for (const auto& item : items) sizes.push_back(item.size());
    // Category bytes are divided down to whole GiB, so 1073741823 gives 0; other is used space
    // minus their sum, 400 - (2 + 0 + 3) = 395; available is the free 100.
    EXPECT_EQ(sizes, (std::vector<double>{2, 0, 3, 0, 0, 0, 0, 395, 100}));
    // 2147483648 bytes shown in decimal units read 2.15 GB, while the slice size stays 2.
    EXPECT_EQ(items[0].sizeFormatted(), "2.15 GB");
    EXPECT_EQ(items[1].sizeFormatted(), "1.07 GB");  // one byte under 1 GiB: size 0, text in GB
    EXPECT_EQ(items[3].sizeFormatted(), "Zero KB");
    EXPECT_EQ(items[7].sizeFormatted(), "395.00 " + Localized::GB());
    // The available slice carries only the number, unlike other, which has the unit.
    EXPECT_EQ(items[8].sizeFormatted(), "100.00");
    EXPECT_EQ(changes.count, 6);  // four list changes, then both flags
    EXPECT_FALSE(model->isLoading());
    EXPECT_FALSE(model->isUpdating());

    // Category slices come by size, largest first, with the zero ones in their original order,
    // then other; available is left out.
    EXPECT_EQ(types(model->sortedFileSpaceItems()), (std::vector<T>{T::documents, T::applications, T::archives, T::images,
                                                                    T::music, T::videos, T::unknown, T::other}));
}

TEST_F(Fixture, AnEmptyCategorisationGivesTheTwoFallbackSlices) {
    auto model = make();
    ChangeCounter changes(*model);
    // With no categories, only the fallback slices remain, and other takes the whole 400 used.
    categorizer->found.send({});
    spinEventLoop();
    const auto items = model->fileSpaceItems();
    ASSERT_EQ(types(items), (std::vector<T>{T::other, T::available}));
    EXPECT_EQ(items[0].size(), 400);
    EXPECT_EQ(items[0].sizeFormatted(), "400.00 " + Localized::GB());
    EXPECT_EQ(items[1].sizeFormatted(), "100.00");
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(types(model->sortedFileSpaceItems()), (std::vector<T>{T::other}));
}

TEST_F(Fixture, AnOversizedCategorySumGivesANegativeOtherSlice) {
    disks->disks = {};  // no internal volume: total and free stay 0
    auto model = make();
    EXPECT_EQ(model->totalSpaceFormatted(), "0.00");
    // 5 GiB in one category against 0 used leaves other at 0 - 5 = -5.
    categorizer->found.send(categories({5 * 1073741824LL}));
    spinEventLoop();
    EXPECT_EQ(model->fileSpaceItems().at(7).size(), -5);
    EXPECT_EQ(model->fileSpaceItems().at(7).sizeFormatted(), "-5.00 " + Localized::GB());
}

TEST_F(Fixture, AppearsLoadingWithoutACacheAndUpdatingWithOne) {
    config->stored = Data{};  // what the shut-down leaves
    auto first = make();
    first->onAppear();
    // An empty cache counts as none, so the model shows loading with no slices.
    EXPECT_TRUE(first->isLoading());
    EXPECT_FALSE(first->isUpdating());
    EXPECT_TRUE(first->fileSpaceItems().empty());
    EXPECT_EQ(categorizer->starts, 1);
    categorizer->found.send(categories({2147483648}));
    spinEventLoop();
    // Disappearing stops the search and writes the shown slices, which the next model decodes.
    first->onDisappear();
    EXPECT_FALSE(categorizer->running);
    const auto shown = first->fileSpaceItems();
    EXPECT_EQ(DiskFileSpaceUsageItem::decode(*config->stored), shown);
    first.reset();

    auto second = make();
    second->onAppear();
    EXPECT_EQ(second->fileSpaceItems(), shown);  // the breakdown of the previous showing, at once
    // The cached slices show at once, so the model reports updating rather than loading until a
    // new delivery arrives.
    EXPECT_TRUE(second->isUpdating());
    EXPECT_FALSE(second->isLoading());
    categorizer->found.send({});
    spinEventLoop();
    EXPECT_EQ(second->fileSpaceItems().size(), 2u);
    EXPECT_FALSE(second->isUpdating());
}

TEST_F(Fixture, DisappearingWithNothingToShowKeepsTheStoredData) {
    config->stored = Data{'x'};
    auto model = make();
    model->onAppear();  // undecodable cache: ignored
    EXPECT_TRUE(model->isLoading());
    model->onDisappear();
    // With nothing shown, disappearing writes nothing and the undecodable cache stays as it was.
    EXPECT_EQ(config->writes, 0);
    EXPECT_EQ(config->stored, Data{'x'});
}

TEST_F(Fixture, AnOlderPanelsDisappearanceDoesNotStopANewerPanelsSearch) {
    auto older = make();
    auto newer = make();
    older->onAppear();
    newer->onAppear();
    // The older panel's disappearance still leaves one panel shown, so the shared search keeps
    // running until the last one goes.
    older->onDisappear();
    EXPECT_TRUE(categorizer->running);
    EXPECT_EQ(categorizer->stops, 0);
    newer->onDisappear();
    EXPECT_FALSE(categorizer->running);
}

TEST_F(Fixture, APanelReleasedWhileShownStopsTheSearch) {
    auto model = make();
    model->onAppear();
    // Destroying a shown model ends its part in the search but saves nothing.
    model.reset();
    EXPECT_FALSE(categorizer->running);
    EXPECT_EQ(config->writes, 0);  // release saves nothing

    auto hidden = make();  // never shown: its release stops nobody's search
    auto shown = make();
    shown->onAppear();
    hidden.reset();
    EXPECT_TRUE(categorizer->running);
}

TEST_F(Fixture, ShutDownLetsShownPanelsDisappearBeforeItsOwnWrite) {
    auto model = make();
    model->onAppear();
    categorizer->found.send({});
    spinEventLoop();
    // The static shut-down path hides every shown model, which stops the search and saves that
    // model's two slices.
    InternalDiskUsageGraphViewModel::disappearAllShown();
    EXPECT_FALSE(categorizer->running);
    ASSERT_TRUE(config->stored.has_value());
    EXPECT_EQ(DiskFileSpaceUsageItem::decode(*config->stored).size(), 2u);

    config->setDiskUsage({});  // the shut-down's write
    model->onDisappear();      // the view's own, later call
    model.reset();
    // The later onDisappear of a model that is already hidden writes nothing, so the shut-down's
    // empty write survives.
    EXPECT_EQ(config->stored, Data{});
}

TEST_F(Fixture, ADeliveryAfterReleaseChangesNothing) {
    auto model = make();
    // The delivery is queued before the release and handled after it by the event loop.
    categorizer->found.send({});
    model.reset();
    spinEventLoop();
    // The subscription ended with the model, so the queued value has no receiver.
    EXPECT_EQ(categorizer->found.subscriberCount(), 0u);
}

}  // namespace
