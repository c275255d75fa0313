#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringRAMViewModel.h"
#include "viewmodels/MonitoringCardState.h"

// The memory card: the share of memory in use, without decimals.
class MonitoringRAMViewModel : public MonitoringCardState<IMonitoringRAMViewModel> {
public:
    explicit MonitoringRAMViewModel(std::shared_ptr<IObserverRAMWithStorage> observerRAM);
    ~MonitoringRAMViewModel() override;

    std::string loadPercentFormatted() const override { return loadPercentFormatted_.get(); }

    // (appMemory + wired + compressed) / total * 100; not finite for a total of 0.
    static std::string formatLoadPercent(const IRAMInfo& info);

private:
    void subscribeToRam();

    std::shared_ptr<IObserverRAMWithStorage> observerRAM_;
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> loadPercentFormatted_{*this, "0 %"};
};
