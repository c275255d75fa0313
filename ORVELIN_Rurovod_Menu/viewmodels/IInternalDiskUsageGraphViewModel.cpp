/*
 * Orders the disk-usage legend and formats the total shown on the panel.
 */
#include "viewmodels/IInternalDiskUsageGraphViewModel.h"

#include <algorithm>

#include "viewmodels/TextFormat.h"

std::vector<DiskFileSpaceUsageItem> sortFileSpaceItems(const std::vector<DiskFileSpaceUsageItem>& items) {
    std::vector<DiskFileSpaceUsageItem> sorted;
    std::copy_if(items.begin(), items.end(), std::back_inserter(sorted),
                 [](const auto& item) { return item.type() != InternalDiskUsageType::available; });
    // Stable, so equal sizes keep the breakdown's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    auto other = std::find_if(items.begin(), items.end(),
                              [](const auto& item) { return item.type() == InternalDiskUsageType::other; });
    if (other != items.end()) {
        // Matched by value on all four fields: with slices of 5 (other), 9 and 3, the sort gives
        // 9, 5, 3, and this move gives 9, 3, 5.
        auto inSorted = std::find(sorted.begin(), sorted.end(), *other);
        if (inSorted != sorted.end()) {
            DiskFileSpaceUsageItem moved = *inSorted;
            sorted.erase(inSorted);
            sorted.push_back(std::move(moved));
        }
    }
    return sorted;
}

std::string formatTotalSpace(double totalSpace) { return TextFormat::number(totalSpace, 2); }
