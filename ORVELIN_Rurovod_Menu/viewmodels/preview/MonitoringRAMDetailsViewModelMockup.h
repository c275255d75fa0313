/*
 * Used and available memory texts start at zero gigabytes; once timer() is called, tick refreshes
 * them every two seconds.
 */
#pragma once

#include "viewmodels/IMonitoringRAMDetailsViewModel.h"
#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: a random use of 16 GB every 2 s once its timer is used.
class MonitoringRAMDetailsViewModelMockup : public IMonitoringRAMDetailsViewModel {
public:
    std::string usedMemoryFormatted() const override { return usedMemoryFormatted_.get(); }
    std::string avaliableMemoryFormatted() const override { return avaliableMemoryFormatted_.get(); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> usedMemoryFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> avaliableMemoryFormatted_{*this, TextFormat::zeroGigabytes()};
    // The last drawn used memory; available is 16 minus it, so the two values always sum to 16.
    double usedMemory_ = 0;
    PreviewTimer timer_{2000, [this] { tick(); }};
};
