/*
 * Exposes a disk name and texts for used and available space, both zero until the first tick,
 * which runs every two seconds once timer() has been called.
 */
#pragma once

#include "viewmodels/IMonitoringInternalDiskDetailsViewModel.h"
#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: a random used space every 2 s once its timer is used.
class MonitoringInternalDiskDetailsViewModelMockup : public IMonitoringInternalDiskDetailsViewModel {
public:
    std::string usedSpaceFormatted() const override { return usedSpaceFormatted_.get(); }
    std::string avaliableSpaceFormatted() const override { return avaliableSpaceFormatted_.get(); }
    std::string diskName() const override { return diskName_; }

    void setDiskName(std::string name) { diskName_ = std::move(name); }
    // Only tick reads the total, so a new total shows at the next tick.
    void setTotalSpace(double total) { totalSpace_ = total; }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> usedSpaceFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> avaliableSpaceFormatted_{*this, TextFormat::zeroGigabytes()};
    std::string diskName_ = "Internal";
    double totalSpace_ = 256;
    double usedSpace_ = 0;
    // Declared last, so it is destroyed first and no timeout can reach tick once the fields it
    // writes are gone.
    PreviewTimer timer_{2000, [this] { tick(); }};
};
