/*
 * Fills the memory doughnut: the last stored RAM sample, if any, and then each sample from the
 * change signal go through apply, which sets the segment item and four texts.
 */
#include "viewmodels/RAMLoadGraphViewModel.h"

#include "viewmodels/MainQueueSubscription.h"

RAMLoadGraphViewModel::RAMLoadGraphViewModel(std::shared_ptr<IObserverRAMWithStorage> observerRAM)
    : observerRAM_(std::move(observerRAM)) {
    auto history = observerRAM_->ramInfoList();
    if (!history.empty()) apply(*history.back());
    subscribeToRam();
}

RAMLoadGraphViewModel::~RAMLoadGraphViewModel() { combine::cancelAll(subscriptionCancellable_); }

void RAMLoadGraphViewModel::apply(const IRAMInfo& info) {
    // Available is what is left of the total after app, wired and compressed memory, e.g. 16 − (6
    // + 2 + 1) = 7.
    const double avaliable = info.total() - ((info.appMemory() + info.wired()) + info.compressed());
    ramLoadItem_.set(
        RamLoadItem(QUuid::createUuid(), info.appMemory(), avaliable, info.compressed(), info.wired(), info.total()));
    // Two decimals with no unit word, e.g. "16.00".
    totalMemory_.set(TextFormat::number(info.total(), 2));
    appMemoryGbFormatted_.set(TextFormat::gigabyteText(info.appMemory()));
    reservedMemoryGbFormatted_.set(TextFormat::gigabyteText(info.wired()));
    compressedMemoryGbFormatted_.set(TextFormat::gigabyteText(info.compressed()));
}

void RAMLoadGraphViewModel::subscribeToRam() {
    subscribeOnMain<RAMInfoPtr>(observerRAM_->didChangeRamInfo(), *this,
                                [this](const RAMInfoPtr& info) { apply(*info); })
        .store(subscriptionCancellable_);
}
