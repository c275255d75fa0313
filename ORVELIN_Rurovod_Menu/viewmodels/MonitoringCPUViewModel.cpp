/*
 * Keeps the CPU card's load text current. It is seeded from the newest stored sample, then
 * rewritten from each sample the sampler publishes, delivered on the main queue.
 */
#include "viewmodels/MonitoringCPUViewModel.h"

#include "viewmodels/MainQueueSubscription.h"
#include "viewmodels/TextFormat.h"

MonitoringCPUViewModel::MonitoringCPUViewModel(std::shared_ptr<IObserverCPUWithStorage> observerCPU)
    : observerCPU_(std::move(observerCPU)) {
    auto history = observerCPU_->cpuInfoList();
    // With no stored sample, the "0 %" default stays until the first publication.
    if (!history.empty()) loadPercentFormatted_.set(cardText(*history.back()));
    subscribeToCpuInfo();
}

MonitoringCPUViewModel::~MonitoringCPUViewModel() { combine::cancelAll(subscriptionCancellable_); }

std::string MonitoringCPUViewModel::cardText(const ICPUInfo& info) {
    // User plus system with zero decimals; 19.75 is shown as a whole-number percentage.
    return TextFormat::percentText(info.user() + info.system(), 0);
}

void MonitoringCPUViewModel::subscribeToCpuInfo() {
    subscribeOnMain<CPUInfoPtr>(observerCPU_->didChangeCpuInfo(), *this,
                                [this](const CPUInfoPtr& info) { loadPercentFormatted_.set(cardText(*info)); })
        .store(subscriptionCancellable_);
}
