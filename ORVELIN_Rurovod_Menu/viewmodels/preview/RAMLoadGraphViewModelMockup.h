/*
 * Holds a load item and memory texts for a 16 GB total; tick replaces all of them except the total
 * text every two seconds once timer() has been called.
 */
#pragma once

#include "viewmodels/IRAMLoadGraphViewModel.h"
#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random parts of 16 GB every 2 s.
class RAMLoadGraphViewModelMockup : public IRAMLoadGraphViewModel {
public:
    ITEM ramLoadItem() const override { return ramLoadItem_.get(); }
    std::string totalMemory() const override { return totalMemory_.get(); }
    std::string appMemoryGbFormatted() const override { return appMemoryGbFormatted_.get(); }
    std::string reservedMemoryGbFormatted() const override { return reservedMemoryGbFormatted_.get(); }
    std::string compressedMemoryGbFormatted() const override { return compressedMemoryGbFormatted_.get(); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    // Same argument order as in tick: app 0, remainder 16, compressed and reserved 0, total 16, so
    // before the first tick the remainder is the whole total.
    Published<RamLoadItem> ramLoadItem_{*this, RamLoadItem(QUuid::createUuid(), 0, 16, 0, 0, 16)};
    // Tick never changes this text, and it keeps totalGb_ at 16 as well.
    Published<std::string> totalMemory_{*this, "16.00"};
    Published<std::string> appMemoryGbFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> reservedMemoryGbFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> compressedMemoryGbFormatted_{*this, TextFormat::zeroGigabytes()};
    double appMemoryGb_ = 0, compressedGb_ = 0, reservedGb_ = 0, totalGb_ = 16;
    PreviewTimer timer_{2000, [this] { tick(); }};
};
