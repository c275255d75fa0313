/*
 * Keeps the memory card's load percentage current: formatLoadPercent is applied to the last stored
 * sample, if any, and then to each sample from the change signal.
 */
#include "viewmodels/MonitoringRAMViewModel.h"

#include "viewmodels/MainQueueSubscription.h"
#include "viewmodels/TextFormat.h"

MonitoringRAMViewModel::MonitoringRAMViewModel(std::shared_ptr<IObserverRAMWithStorage> observerRAM)
    : observerRAM_(std::move(observerRAM)) {
    auto history = observerRAM_->ramInfoList();
    // Without a stored sample the text stays at its initial "0 %".
    if (!history.empty()) loadPercentFormatted_.set(formatLoadPercent(*history.back()));
    subscribeToRam();
}

MonitoringRAMViewModel::~MonitoringRAMViewModel() { combine::cancelAll(subscriptionCancellable_); }

std::string MonitoringRAMViewModel::formatLoadPercent(const IRAMInfo& info) {
    const double used = (info.appMemory() + info.wired()) + info.compressed();
    // Zero decimals: 9 used of 16 is 56.25, shown as "56 %".
    return TextFormat::percentText(used / info.total() * 100, 0);
}

void MonitoringRAMViewModel::subscribeToRam() {
    subscribeOnMain<RAMInfoPtr>(observerRAM_->didChangeRamInfo(), *this,
                                [this](const RAMInfoPtr& info) { loadPercentFormatted_.set(formatLoadPercent(*info)); })
        .store(subscriptionCancellable_);
}
