/*
 * Keeps the CPU charts' two series in step with the sampler: each sample history is mapped, in
 * order, to its system and its user values, once from the storage's current list at construction
 * and again on each change the storage publishes.
 */
#include "viewmodels/CPULoadGraphViewModel.h"

#include "viewmodels/MainQueueSubscription.h"

namespace {

// Dereferences every pointer, so the history must hold no null entry; the result has one value per
// sample, in the history's order.
template <class Field>
std::vector<double> values(const std::vector<CPUInfoPtr>& history, Field field) {
    std::vector<double> result;
    result.reserve(history.size());
    for (const auto& info : history) result.push_back(field(*info));
    return result;
}

}  // namespace

CPULoadGraphViewModel::CPULoadGraphViewModel(std::shared_ptr<IObserverCPUStorage> observerCPU)
    : observerCPU_(std::move(observerCPU)) {
    systemLoadPercentHistory_.set(values(observerCPU_->cpuInfoList(), [](const ICPUInfo& i) { return i.system(); }));
    userLoadPercentHistory_.set(values(observerCPU_->cpuInfoList(), [](const ICPUInfo& i) { return i.user(); }));
    subscribeToCpuHistory();
}

// The subscription's callback captures this, so it is cancelled here, before any member is
// destroyed.
CPULoadGraphViewModel::~CPULoadGraphViewModel() { combine::cancelAll(subscriptionCancellable_); }

void CPULoadGraphViewModel::apply(const std::vector<CPUInfoPtr>& history) {
    systemLoadPercentHistory_.set(values(history, [](const ICPUInfo& i) { return i.system(); }));
    userLoadPercentHistory_.set(values(history, [](const ICPUInfo& i) { return i.user(); }));
}

void CPULoadGraphViewModel::subscribeToCpuHistory() {
    subscribeOnMain<std::vector<CPUInfoPtr>>(observerCPU_->didChangeStorageCPUInfo(), *this,
                                             [this](const std::vector<CPUInfoPtr>& history) { apply(history); })
        .store(subscriptionCancellable_);
}
