#include "sampling/ObserverRAM.h"

std::shared_ptr<ObserverRAM> ObserverRAM::make(std::shared_ptr<ITimerConcurrent> timerConcurent,
                                               std::shared_ptr<procfs::IMemoryStatistics> memoryStatistics) {
    std::shared_ptr<ObserverRAM> observer(new ObserverRAM(std::move(timerConcurent), std::move(memoryStatistics)));
    observer->timerConcurent_->start(2, 0, [observer] { observer->updateRamInfo(); });
    return observer;
}

ObserverRAM::ObserverRAM(std::shared_ptr<ITimerConcurrent> timerConcurent,
                         std::shared_ptr<procfs::IMemoryStatistics> memoryStatistics)
    : timerConcurent_(std::move(timerConcurent)), memoryStatistics_(std::move(memoryStatistics)) {}

ObserverRAM::~ObserverRAM() {
    timerConcurent_->stop();
    didChangeRamInfo_.sendCompletion();
    didChangeStorageRamInfo_.sendCompletion();
}

std::optional<OVRAMInfo::Values> ObserverRAM::ramInfo(const procfs::MemoryStatistics& s) {
    if (s.total == 0) return std::nullopt;
    constexpr double kGiB = 9.313225746154785e-10;  // 2^-30
    auto gib = [](std::uint64_t bytes) { return static_cast<double>(bytes) * kGiB; };
    OVRAMInfo::Values v;
    v.free = gib(s.free);
    v.active = gib(s.active);
    v.inactive = gib(s.inactive);
    v.wired = gib(s.wired);
    v.compressed = gib(s.compressed);
    v.appMemory = gib(s.appMemory);
    v.cachedFiles = gib(s.cachedFiles);
    v.total = gib(s.total);
    return v;
}

void ObserverRAM::updateRamInfo() {
    auto statistics = memoryStatistics_->memoryStatistics();
    if (!statistics) return;
    auto values = ramInfo(*statistics);
    if (!values) return;
    ramInfoList_.publish(std::make_shared<OVRAMInfo>(*values), didChangeRamInfo_, didChangeStorageRamInfo_);
}
