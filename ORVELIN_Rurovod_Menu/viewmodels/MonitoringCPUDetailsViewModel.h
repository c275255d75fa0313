/*
 * Declares the CPU details view model. It holds its two texts as published fields, which apply
 * rewrites from each CPU sample.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringCPUDetailsViewModel.h"

// The CPU details card: used and available percentages with two decimals.
class MonitoringCPUDetailsViewModel : public IMonitoringCPUDetailsViewModel {
public:
    explicit MonitoringCPUDetailsViewModel(std::shared_ptr<IObserverCPUWithStorage> observerCPU);
    ~MonitoringCPUDetailsViewModel() override;

    std::string totalUsedPercentFormatted() const override { return totalUsedPercentFormatted_.get(); }
    std::string totalAvaliablePercentFormatted() const override { return totalAvaliablePercentFormatted_.get(); }

private:
    void subscribeToCpuInfo();
    // Writes both texts from one sample, so they always come from the same sample.
    void apply(const ICPUInfo& info);

    std::shared_ptr<IObserverCPUWithStorage> observerCPU_;
    combine::CancellableSet subscriptionCancellable_;
    // Shown only while no sample is stored and none has been published.
    Published<std::string> totalUsedPercentFormatted_{*this, "0.0 %"};
    Published<std::string> totalAvaliablePercentFormatted_{*this, "0.0 %"};
};
