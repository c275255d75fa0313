#pragma once

#include <string>
#include <vector>

#include "viewmodels/DiskFileSpaceUsageItem.h"
#include "viewmodels/ObservableObject.h"

// The legend's order: every item but available, largest first (stable), with the first
// other item moved to the end.
std::vector<DiskFileSpaceUsageItem> sortFileSpaceItems(const std::vector<DiskFileSpaceUsageItem>& items);
// "%.2f" of the total, no unit.
std::string formatTotalSpace(double totalSpace);

// What the disk-usage panel sees: the breakdown of the internal disk (category slices,
// other, available; sizes may be negative for other), its legend order, the total, and
// the loading and updating states. The panel calls onAppear when it is shown and
// onDisappear when it is hidden.
class IInternalDiskUsageGraphViewModel : public ObservableObject {
public:
    using ITEM = DiskFileSpaceUsageItem;
    virtual double avaliableSpace() const = 0;
    virtual double totalSpace() const = 0;
    virtual std::vector<ITEM> fileSpaceItems() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool isUpdating() const = 0;
    virtual void onAppear() = 0;
    virtual void onDisappear() = 0;

    // Computed on every read.
    std::vector<ITEM> sortedFileSpaceItems() const { return sortFileSpaceItems(fileSpaceItems()); }
    std::string totalSpaceFormatted() const { return formatTotalSpace(totalSpace()); }
};
