/*
 * Declares the CPU card's view model. The hover and details state come from MonitoringCardState;
 * only the load text is its own.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringCPUViewModel.h"
#include "viewmodels/MonitoringCardState.h"

// The CPU card: user plus system load of the latest sample, without decimals.
class MonitoringCPUViewModel : public MonitoringCardState<IMonitoringCPUViewModel> {
public:
    explicit MonitoringCPUViewModel(std::shared_ptr<IObserverCPUWithStorage> observerCPU);
    ~MonitoringCPUViewModel() override;

    std::string loadPercentFormatted() const override { return loadPercentFormatted_.get(); }

    // Static and public, so the card text can be built from a sample without a view model.
    static std::string cardText(const ICPUInfo& info);

private:
    void subscribeToCpuInfo();

    std::shared_ptr<IObserverCPUWithStorage> observerCPU_;
    combine::CancellableSet subscriptionCancellable_;
    // Stands until a sample exists.
    Published<std::string> loadPercentFormatted_{*this, "0 %"};
};
