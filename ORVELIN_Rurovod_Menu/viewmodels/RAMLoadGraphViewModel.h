/*
 * Declares the memory doughnut view model: a shared RAM observer, the handles of its one
 * subscription, one published segment item and four published texts. Before the first sample the
 * item holds zeros under its own fresh id, the total reads "Zero" with no unit, and the other
 * three texts read "Zero " and the GB-word.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IRAMLoadGraphViewModel.h"
#include "viewmodels/TextFormat.h"

// The memory doughnut: one item of segment values and four texts per sample.
class RAMLoadGraphViewModel : public IRAMLoadGraphViewModel {
public:
    explicit RAMLoadGraphViewModel(std::shared_ptr<IObserverRAMWithStorage> observerRAM);
    ~RAMLoadGraphViewModel() override;

    ITEM ramLoadItem() const override { return ramLoadItem_.get(); }
    std::string totalMemory() const override { return totalMemory_.get(); }
    std::string appMemoryGbFormatted() const override { return appMemoryGbFormatted_.get(); }
    std::string reservedMemoryGbFormatted() const override { return reservedMemoryGbFormatted_.get(); }
    std::string compressedMemoryGbFormatted() const override { return compressedMemoryGbFormatted_.get(); }

private:
    void subscribeToRam();
    void apply(const IRAMInfo& info);

    std::shared_ptr<IObserverRAMWithStorage> observerRAM_;
    // Cancelled in the destructor body while the published members still exist.
    combine::CancellableSet subscriptionCancellable_;
    Published<RamLoadItem> ramLoadItem_{*this, RamLoadItem(QUuid::createUuid(), 0, 0, 0, 0, 0)};
    Published<std::string> totalMemory_{*this, "Zero"};
    Published<std::string> appMemoryGbFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> reservedMemoryGbFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> compressedMemoryGbFormatted_{*this, TextFormat::zeroGigabytes()};
};
