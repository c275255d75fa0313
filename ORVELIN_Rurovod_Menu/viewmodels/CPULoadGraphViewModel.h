/*
 * Declares the view model that turns the CPU storage's sample history into the system and user
 * load series the charts read.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/ICPULoadGraphViewModel.h"

// The CPU load charts: the sampler's whole history, split into system and user loads.
class CPULoadGraphViewModel : public ICPULoadGraphViewModel {
public:
    explicit CPULoadGraphViewModel(std::shared_ptr<IObserverCPUStorage> observerCPU);
    ~CPULoadGraphViewModel() override;

    std::vector<double> systemLoadPercentHistory() const override { return systemLoadPercentHistory_.get(); }
    std::vector<double> userLoadPercentHistory() const override { return userLoadPercentHistory_.get(); }

private:
    void subscribeToCpuHistory();
    void apply(const std::vector<CPUInfoPtr>& history);

    // Kept for the object's whole life: the constructor reads its list and subscribes to its
    // change signal.
    std::shared_ptr<IObserverCPUStorage> observerCPU_;
    combine::CancellableSet subscriptionCancellable_;
    // Start empty and are filled in the constructor's body from the storage's current list.
    Published<std::vector<double>> systemLoadPercentHistory_{*this, {}};
    Published<std::vector<double>> userLoadPercentHistory_{*this, {}};
};
