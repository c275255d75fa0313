/*
 * Builds the disk-usage panel's slices. The constructor reads the internal disk's free and total
 * space once. Each category list the categoriser publishes reaches the panel on the main queue,
 * replaces the slices and clears both loading flags. onAppear shows the cached slices from the
 * settings at once and starts the search; onDisappear stops it and writes the slices back. The
 * file-wide list of shown panels lets several panels share one search, which keeps running until
 * the last of them leaves.
 */
#include "viewmodels/InternalDiskUsageGraphViewModel.h"

#include <algorithm>

#include "viewmodels/MainQueueSubscription.h"
#include "viewmodels/TextFormat.h"

namespace {

// The panels between their appearance and disappearance; main thread only.
std::vector<InternalDiskUsageGraphViewModel*>& shownPanels() {
    // A function-local static, so the list is created on first use. It holds raw pointers, so a
    // shown panel has to leave it, through onDisappear or the destructor, before it is destroyed.
    static std::vector<InternalDiskUsageGraphViewModel*> panels;
    return panels;
}

// Maps a found category to its slice kind. The other and available slices never come from here;
// rebuildFileSpaceItems appends them itself.
InternalDiskUsageType usageType(FoundFileCategoryType type) {
    switch (type) {
        case FoundFileCategoryType::apps: return InternalDiskUsageType::applications;
        case FoundFileCategoryType::archives: return InternalDiskUsageType::archives;
        case FoundFileCategoryType::documents: return InternalDiskUsageType::documents;
        case FoundFileCategoryType::images: return InternalDiskUsageType::images;
        case FoundFileCategoryType::music: return InternalDiskUsageType::music;
        case FoundFileCategoryType::videos: return InternalDiskUsageType::videos;
        case FoundFileCategoryType::unknown: return InternalDiskUsageType::unknown;
    }
    // Reached only for a value outside the enumerators.
    return InternalDiskUsageType::unknown;
}

// Sizes are divided by this with integer division, so any remainder is dropped.
constexpr std::int64_t kGibibyte = 1073741824;

}  // namespace

InternalDiskUsageGraphViewModel::InternalDiskUsageGraphViewModel(std::shared_ptr<IConfig> config,
                                                                 std::shared_ptr<IObserverDisksWithStorage> observerDisks,
                                                                 std::shared_ptr<IFileCategorization> fileCategorization)
    : config_(std::move(config)), observerDisks_(std::move(observerDisks)),
      fileCategorization_(std::move(fileCategorization)) {
    // Only the first internal disk counts; with none, both values stay 0. They are read only here
    // and nothing in this class updates them, so every breakdown is measured against the space at
    // construction.
    for (const auto& disk : observerDisks_->storageDisksInfo()) {
        if (disk->isInternal()) {
            avaliableSpace_.set(disk->avaliable());
            totalSpace_.set(disk->total());
            break;
        }
    }
    subscribeToCategorization();
}

InternalDiskUsageGraphViewModel::~InternalDiskUsageGraphViewModel() {
    // Cancelled first so that no queued breakdown reaches the panel while it is destroyed. Unlike
    // onDisappear, this path saves nothing.
    combine::cancelAll(subscriptionCancellable_);
    // A panel released while shown must not leave a search running for nobody.
    if (isShown_) leaveSearch();
}

void InternalDiskUsageGraphViewModel::subscribeToCategorization() {
    subscribeOnMain<std::vector<FoundFileCategoryPtr>>(fileCategorization_->didFoundFileCategories(), *this,
                                                       [this](const std::vector<FoundFileCategoryPtr>& categories) {
                                                           // Runs on the main queue, so it never races
                                                           // onAppear's flag writes. Both flags are cleared,
                                                           // whichever of them onAppear set.
                                                           rebuildFileSpaceItems(categories);
                                                           isLoading_.set(false);
                                                           isUpdating_.set(false);
                                                       })
        .store(subscriptionCancellable_);
}

void InternalDiskUsageGraphViewModel::onAppear() {
    loadCachedFileSpaceItems();
    // An empty result (no data, undecodable data or an empty list) shows the loading state. A
    // cached breakdown stays on screen with the updating flag while it is refreshed.
    if (fileSpaceItems_.get().empty()) isLoading_.set(true);
    else isUpdating_.set(true);
    // The guard keeps a second onAppear without an onDisappear from listing the panel twice; start
    // is still called every time.
    if (!isShown_) {
        isShown_ = true;
        shownPanels().push_back(this);
    }
    fileCategorization_->start();
}

void InternalDiskUsageGraphViewModel::onDisappear() {
    // Only a shown panel disappears: a late call after the shut-down's write changes nothing.
    if (!isShown_) return;
    leaveSearch();
    saveFileSpaceItems();
}

void InternalDiskUsageGraphViewModel::leaveSearch() {
    isShown_ = false;
    auto& panels = shownPanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    // Panels compare their categorisers by pointer. Any other shown panel that holds the same
    // instance keeps the search running.
    const bool stillUsed = std::any_of(panels.begin(), panels.end(), [this](const auto* panel) {
        return panel->fileCategorization_ == fileCategorization_;
    });
    if (!stillUsed) fileCategorization_->stop();
}

void InternalDiskUsageGraphViewModel::disappearAllShown() {
    // Copied, because each onDisappear erases its own panel from the shared list while this loop
    // runs.
    auto panels = shownPanels();
    for (auto* panel : panels) panel->onDisappear();
}

void InternalDiskUsageGraphViewModel::loadCachedFileSpaceItems() {
    auto data = config_->getDiskUsage();
    // With no stored data, the current items stay as they are.
    if (!data) return;
    try {
        fileSpaceItems_.set(DiskFileSpaceUsageItem::decode(*data));
    } catch (const DiskFileSpaceUsageItem::DecodingError&) {
        // No usable cache (also the empty data the shut-down leaves): show the loading state.
    }
}

void InternalDiskUsageGraphViewModel::saveFileSpaceItems() {
    const auto& items = fileSpaceItems_.get();
    // An empty breakdown is never written, so a panel that got no results leaves the older cache
    // in place.
    if (items.empty()) return;
    try {
        config_->setDiskUsage(DiskFileSpaceUsageItem::encode(items));
    } catch (const DiskFileSpaceUsageItem::EncodingError&) {
        // Nothing is stored; the next showing loads the older cache or waits.
    }
}

void InternalDiskUsageGraphViewModel::rebuildFileSpaceItems(const std::vector<FoundFileCategoryPtr>& categories) {
    // Starts from an empty list. Slices are appended in order: one per category in the
    // categoriser's order, then other, and available last.
    fileSpaceItems_.set({});
    const double avaliable = avaliableSpace_.get();
    const double total = totalSpace_.get();
    // With no categories, all used space is other: total 500 and available 200 give other 300 and
    // available 200.
    if (categories.empty()) {
        const double used = total - avaliable;
        fileSpaceItems_.modify([&](std::vector<ITEM>& items) {
            items.emplace_back(DiskFileSpaceUsageItem::makeId(), InternalDiskUsageType::other, used,
                               TextFormat::gigabyteText(used));
            items.emplace_back(DiskFileSpaceUsageItem::makeId(), InternalDiskUsageType::available, avaliable,
                               TextFormat::number(avaliable, 2));
        });
        return;
    }
    fileSpaceItems_.modify([&](std::vector<ITEM>& items) {
        for (const auto& category : categories) {
            // Whole gibibytes, truncated: a category under 1 GiB has size 0.
            const auto size = static_cast<double>(category->size() / kGibibyte);
            // The label comes from the exact byte count, so it can show more than the truncated
            // slice value.
            items.emplace_back(DiskFileSpaceUsageItem::makeId(), usageType(category->type()), size,
                               TextFormat::byteCountText(category->size()));
        }
    });
    double sum = 0;
    for (const auto& item : fileSpaceItems_.get()) sum += item.size();
    // Other takes what the categories and free space leave, including the fractions lost to
    // truncation. With total 500, available 200, and categories of 100.7 and 50.2 GiB counted as
    // 100 and 50, other is 150.
    const double other = total - (avaliable + sum);
    fileSpaceItems_.modify([&](std::vector<ITEM>& items) {
        items.emplace_back(DiskFileSpaceUsageItem::makeId(), InternalDiskUsageType::other, other,
                           TextFormat::gigabyteText(other));
    });
    // Available's label is the bare number with two decimals, unlike other's gigabyte text.
    fileSpaceItems_.modify([&](std::vector<ITEM>& items) {
        items.emplace_back(DiskFileSpaceUsageItem::makeId(), InternalDiskUsageType::available, avaliable,
                           TextFormat::number(avaliable, 2));
    });
}
