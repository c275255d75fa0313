#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace procfs {

// Memory in the memory sampler's terms, in bytes.
struct MemoryStatistics {
    std::uint64_t total = 0, free = 0, active = 0, inactive = 0;
    std::uint64_t appMemory = 0, wired = 0, compressed = 0, cachedFiles = 0;
};

class IMemoryStatistics {
public:
    virtual ~IMemoryStatistics() = default;
    // The figures now, or nullopt when they cannot be read.
    virtual std::optional<MemoryStatistics> memoryStatistics() = 0;
};

// The fields of /proc/meminfo behind them, in bytes, plus the memory that zram devices
// take for their compressed pages.
struct MeminfoFields {
    std::uint64_t memTotal = 0, memFree = 0, memAvailable = 0;
    std::uint64_t active = 0, inactive = 0, activeFile = 0, inactiveFile = 0;
    std::uint64_t anonPages = 0, shmem = 0, sReclaimable = 0;
    std::uint64_t zswap = 0, zram = 0;
    bool hasMemAvailable = false;
};

class ProcMemoryStatistics : public IMemoryStatistics {
public:
    explicit ProcMemoryStatistics(std::string meminfoPath = "/proc/meminfo", std::string blockRoot = "/sys/block")
        : meminfoPath_(std::move(meminfoPath)), blockRoot_(std::move(blockRoot)) {}
    std::optional<MemoryStatistics> memoryStatistics() override;

    static MeminfoFields parseMeminfo(std::string_view text);
    // The third column of a zram device's mm_stat: the memory it uses, in bytes.
    static std::uint64_t parseZramMmStat(std::string_view text);
    // What the kernel's fields mean in the sampler's terms:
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
    static MemoryStatistics statistics(const MeminfoFields& fields);

private:
    std::string meminfoPath_;
    std::string blockRoot_;
};

}  // namespace procfs
