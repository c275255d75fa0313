#include "sampling/ObserverRAM.h"

#include <algorithm>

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

// Linux figures behind each field (bytes from /proc/meminfo):
//   total       = MemTotal
//   free        = MemFree;  active = Active;  inactive = Inactive
//   appMemory   = AnonPages + Shmem: memory the programs made, which only swap can free
//   compressed  = Zswap + the memory zram devices use (mm_stat mem_used_total)
//   wired       = (MemTotal - MemAvailable) - appMemory - compressed, at least 0: what
//                 the kernel holds and will not give back (unreclaimable slab, kernel
//                 stacks, page tables, unevictable pages, per-CPU and vmalloc areas, its
//                 reserve); the kernel lists no single figure for it
//   cachedFiles = Active(file) + Inactive(file): the file pages it can drop
// So appMemory + wired + compressed, the used memory the cards show, is MemTotal -
// MemAvailable. Kernels without MemAvailable get MemFree + file pages + SReclaimable.
std::optional<OVRAMInfo::Values> ObserverRAM::ramInfo(const procfs::MemoryStatistics& s) {
    if (s.memTotal == 0) return std::nullopt;
    constexpr double kGiB = 9.313225746154785e-10;  // 2^-30
    std::uint64_t filePages = s.activeFile + s.inactiveFile;
    std::uint64_t available = s.hasMemAvailable ? s.memAvailable : s.memFree + filePages + s.sReclaimable;
    std::uint64_t used = s.memTotal > available ? s.memTotal - available : 0;
    std::uint64_t app = s.anonPages + s.shmem;
    std::uint64_t compressed = s.zswap + s.zram;
    std::uint64_t wired = used - std::min(used, app + compressed);
    auto gib = [&](std::uint64_t bytes) { return static_cast<double>(bytes) * kGiB; };
    OVRAMInfo::Values v;
    v.free = gib(s.memFree);
    v.active = gib(s.active);
    v.inactive = gib(s.inactive);
    v.wired = gib(wired);
    v.compressed = gib(compressed);
    v.appMemory = gib(app);
    v.cachedFiles = gib(filePages);
    v.total = gib(s.memTotal);
    return v;
}

void ObserverRAM::updateRamInfo() {
    auto statistics = memoryStatistics_->memoryStatistics();
    if (!statistics) return;
    auto values = ramInfo(*statistics);
    if (!values) return;
    ramInfoList_.publish(std::make_shared<OVRAMInfo>(*values), didChangeRamInfo_, didChangeStorageRamInfo_);
}
