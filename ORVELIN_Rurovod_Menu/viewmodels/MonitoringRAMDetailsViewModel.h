/*
 * Declares the memory details view model: a shared RAM observer, the handles of its one
 * subscription, and two published texts, used and available memory, which read "Zero " and the
 * GB-word until the first sample.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringRAMDetailsViewModel.h"
#include "viewmodels/TextFormat.h"

// The memory details card: used and available memory in gigabytes.
class MonitoringRAMDetailsViewModel : public IMonitoringRAMDetailsViewModel {
public:
    explicit MonitoringRAMDetailsViewModel(std::shared_ptr<IObserverRAMWithStorage> observerRAM);
    ~MonitoringRAMDetailsViewModel() override;

    std::string usedMemoryFormatted() const override { return usedMemoryFormatted_.get(); }
    std::string avaliableMemoryFormatted() const override { return avaliableMemoryFormatted_.get(); }

private:
    void subscribeToRam();
    void apply(const IRAMInfo& info);

    std::shared_ptr<IObserverRAMWithStorage> observerRAM_;
    // Cancelled in the destructor body while both published texts still exist.
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> usedMemoryFormatted_{*this, TextFormat::zeroGigabytes()};
    Published<std::string> avaliableMemoryFormatted_{*this, TextFormat::zeroGigabytes()};
};
