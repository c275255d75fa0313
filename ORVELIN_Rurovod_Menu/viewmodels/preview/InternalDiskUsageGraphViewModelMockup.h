#pragma once

#include "viewmodels/IInternalDiskUsageGraphViewModel.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: a fixed breakdown around a random free space, rebuilt when the
// chart is shown and every 5 s once its timer is used.
class InternalDiskUsageGraphViewModelMockup : public IInternalDiskUsageGraphViewModel {
public:
    double avaliableSpace() const override { return avaliableSpace_.get(); }
    double totalSpace() const override { return totalSpace_.get(); }
    std::vector<ITEM> fileSpaceItems() const override { return fileSpaceItems_.get(); }
    bool isLoading() const override { return isLoading_.get(); }
    bool isUpdating() const override { return isUpdating_.get(); }
    void onAppear() override { rebuildItems(); }
    void onDisappear() override { fileSpaceItems_.set({}); }

    void setTotalSpace(double total) { totalSpace_.set(total); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    void rebuildItems();

    Published<double> avaliableSpace_{*this, 20};
    Published<double> totalSpace_{*this, 256};
    Published<std::vector<ITEM>> fileSpaceItems_{*this, {}};
    Published<bool> isLoading_{*this, false};
    Published<bool> isUpdating_{*this, false};
    PreviewTimer timer_{5000, [this] { tick(); }};
};
