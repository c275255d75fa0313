/*
 * The free-space text reads "..." until the first tick; timer() creates the two-second timer whose
 * timeouts call tick, and setDiskName changes the returned name at once.
 */
#pragma once

#include "viewmodels/IMonitoringInternalDiskViewModel.h"
#include "viewmodels/MonitoringCardState.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random values every 2 s once its timer is used.
class MonitoringInternalDiskViewModelMokup : public MonitoringCardState<IMonitoringInternalDiskViewModel> {
public:
    MonitoringInternalDiskViewModelMokup() = default;

    std::string freeSpaceFormatted() const override { return freeSpaceFormatted_.get(); }
    std::string diskName() const override { return diskName_; }
    void setDiskName(std::string name) { diskName_ = std::move(name); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    // Shown until the first tick replaces it.
    Published<std::string> freeSpaceFormatted_{*this, "..."};
    std::string diskName_ = "Internal";
    PreviewTimer timer_{2000, [this] { tick(); }};
};
