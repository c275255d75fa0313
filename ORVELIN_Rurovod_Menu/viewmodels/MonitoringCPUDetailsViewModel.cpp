/*
 * Keeps the CPU details card's two percentage texts current. The constructor seeds them from the
 * newest stored sample, then follows each published sample on the main queue; both paths go
 * through apply.
 */
#include "viewmodels/MonitoringCPUDetailsViewModel.h"

#include "viewmodels/MainQueueSubscription.h"
#include "viewmodels/TextFormat.h"

MonitoringCPUDetailsViewModel::MonitoringCPUDetailsViewModel(std::shared_ptr<IObserverCPUWithStorage> observerCPU)
    : observerCPU_(std::move(observerCPU)) {
    auto history = observerCPU_->cpuInfoList();
    // With no stored sample, the defaults stay until the first publication.
    if (!history.empty()) apply(*history.back());
    subscribeToCpuInfo();
}

MonitoringCPUDetailsViewModel::~MonitoringCPUDetailsViewModel() { combine::cancelAll(subscriptionCancellable_); }

void MonitoringCPUDetailsViewModel::apply(const ICPUInfo& info) {
    // User plus system is the used share and available is its complement: 12.5 and 7.25 give 19.75
    // used and 80.25 available.
    const double load = info.user() + info.system();
    totalUsedPercentFormatted_.set(TextFormat::percentText(load, 2));
    totalAvaliablePercentFormatted_.set(TextFormat::percentText(100 - load, 2));
}

void MonitoringCPUDetailsViewModel::subscribeToCpuInfo() {
    subscribeOnMain<CPUInfoPtr>(observerCPU_->didChangeCpuInfo(), *this,
                                [this](const CPUInfoPtr& info) { apply(*info); })
        .store(subscriptionCancellable_);
}
