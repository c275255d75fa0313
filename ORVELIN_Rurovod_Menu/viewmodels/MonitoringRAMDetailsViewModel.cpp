/*
 * Keeps the memory details card current: the last stored RAM sample, if any, and then each sample
 * from the change signal pass through apply, which derives used and available memory.
 */
#include "viewmodels/MonitoringRAMDetailsViewModel.h"

#include "viewmodels/MainQueueSubscription.h"

MonitoringRAMDetailsViewModel::MonitoringRAMDetailsViewModel(std::shared_ptr<IObserverRAMWithStorage> observerRAM)
    : observerRAM_(std::move(observerRAM)) {
    auto history = observerRAM_->ramInfoList();
    if (!history.empty()) apply(*history.back());
    subscribeToRam();
}

MonitoringRAMDetailsViewModel::~MonitoringRAMDetailsViewModel() { combine::cancelAll(subscriptionCancellable_); }

void MonitoringRAMDetailsViewModel::apply(const IRAMInfo& info) {
    // Example: app 6, wired 2 and compressed 1 of a total of 16 give "9.00" used and "7.00"
    // available, each with the GB-word. The other memory view models sum in this same order.
    const double used = (info.appMemory() + info.wired()) + info.compressed();
    usedMemoryFormatted_.set(TextFormat::gigabyteText(used));
    avaliableMemoryFormatted_.set(TextFormat::gigabyteText(info.total() - used));
}

void MonitoringRAMDetailsViewModel::subscribeToRam() {
    subscribeOnMain<RAMInfoPtr>(observerRAM_->didChangeRamInfo(), *this,
                                [this](const RAMInfoPtr& info) { apply(*info); })
        .store(subscriptionCancellable_);
}
