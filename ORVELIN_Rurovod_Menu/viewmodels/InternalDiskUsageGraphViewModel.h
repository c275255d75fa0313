#pragma once

#include <memory>

#include "core/IConfig.h"
#include "platform/combine/AnyCancellable.h"
#include "sampling/IFileCategorization.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IInternalDiskUsageGraphViewModel.h"

// The disk-usage panel: the internal disk's breakdown by file category, from the shared
// categoriser, kept between two showings as the cached breakdown of the settings file.
class InternalDiskUsageGraphViewModel : public IInternalDiskUsageGraphViewModel {
public:
    InternalDiskUsageGraphViewModel(std::shared_ptr<IConfig> config, std::shared_ptr<IObserverDisksWithStorage> observerDisks,
                                    std::shared_ptr<IFileCategorization> fileCategorization);
    ~InternalDiskUsageGraphViewModel() override;

    double avaliableSpace() const override { return avaliableSpace_.get(); }
    double totalSpace() const override { return totalSpace_.get(); }
    std::vector<ITEM> fileSpaceItems() const override { return fileSpaceItems_.get(); }
    bool isLoading() const override { return isLoading_.get(); }
    bool isUpdating() const override { return isUpdating_.get(); }
    void onAppear() override;
    void onDisappear() override;

    // Lets every panel that is still shown disappear (its search stopped, its breakdown
    // saved), so that nothing writes the cached breakdown after the shut-down's empty one.
    static void disappearAllShown();

private:
    void subscribeToCategorization();
    void loadCachedFileSpaceItems();
    void saveFileSpaceItems();
    void rebuildFileSpaceItems(const std::vector<FoundFileCategoryPtr>& categories);
    // Leaves the panels that use the categoriser; stops the search when none is left, so a
    // later panel's search is never stopped by an earlier one.
    void leaveSearch();

    std::shared_ptr<IConfig> config_;
    std::shared_ptr<IObserverDisksWithStorage> observerDisks_;
    std::shared_ptr<IFileCategorization> fileCategorization_;
    combine::CancellableSet subscriptionCancellable_;
    Published<double> avaliableSpace_{*this, 0};
    Published<double> totalSpace_{*this, 0};
    Published<std::vector<ITEM>> fileSpaceItems_{*this, {}};
    Published<bool> isLoading_{*this, false};
    Published<bool> isUpdating_{*this, false};
    bool isShown_ = false;
};
