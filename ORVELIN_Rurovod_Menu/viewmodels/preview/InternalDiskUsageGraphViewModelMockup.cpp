/*
 * Builds the preview disk breakdown. tick draws a new free space and rebuilds. rebuildItems clears
 * the list, appends seven fixed categories, then an "other" share and the free space, and marks
 * loading around the work.
 */
#include "viewmodels/preview/InternalDiskUsageGraphViewModelMockup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void InternalDiskUsageGraphViewModelMockup::tick() {
    avaliableSpace_.set(PreviewRandom::uniform(15, 20));
    rebuildItems();
}

void InternalDiskUsageGraphViewModelMockup::rebuildItems() {
    using T = InternalDiskUsageType;
    // Every set and modify here happens in one turn, so observeChanges handlers see only the
    // finished list with loading false, while objectWillChange handlers see each step.
    isLoading_.set(true);
    fileSpaceItems_.set({});
    const std::pair<T, double> fixed[] = {{T::applications, 20}, {T::archives, 3}, {T::documents, 1}, {T::images, 1},
                                          {T::music, 2.5},       {T::videos, 10},  {T::unknown, 5}};
    for (const auto& [type, size] : fixed) {
        fileSpaceItems_.modify([&, type = type, size = size](std::vector<ITEM>& items) {
            items.emplace_back(DiskFileSpaceUsageItem::makeId(), type, size, TextFormat::gigabyteText(size));
        });
    }
    double sum = 0;
    for (const auto& item : fileSpaceItems_.get()) sum += item.size();
    // With the defaults the fixed sizes sum to 42.5, so other = 256 − (20 + 42.5) = 193.5.
    const double other = totalSpace_.get() - (avaliableSpace_.get() + sum);
    fileSpaceItems_.modify([&](std::vector<ITEM>& items) {
        items.emplace_back(DiskFileSpaceUsageItem::makeId(), T::other, other, TextFormat::gigabyteText(other));
        items.emplace_back(DiskFileSpaceUsageItem::makeId(), T::available, avaliableSpace_.get(),
                           TextFormat::number(avaliableSpace_.get(), 2));
    });
    isLoading_.set(false);
}
