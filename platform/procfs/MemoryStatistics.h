#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace procfs {

// The figures of /proc/meminfo the memory sampler uses, in bytes, plus the memory that
// zram devices take for their compressed pages.
struct MemoryStatistics {
    std::uint64_t memTotal = 0, memFree = 0, memAvailable = 0;
    std::uint64_t active = 0, inactive = 0, activeFile = 0, inactiveFile = 0;
    std::uint64_t anonPages = 0, shmem = 0, sReclaimable = 0;
    std::uint64_t zswap = 0, zram = 0;
    bool hasMemAvailable = false;
};

class IMemoryStatistics {
public:
    virtual ~IMemoryStatistics() = default;
    virtual std::optional<MemoryStatistics> memoryStatistics() = 0;
};

class ProcMemoryStatistics : public IMemoryStatistics {
public:
    explicit ProcMemoryStatistics(std::string meminfoPath = "/proc/meminfo", std::string blockRoot = "/sys/block")
        : meminfoPath_(std::move(meminfoPath)), blockRoot_(std::move(blockRoot)) {}
    std::optional<MemoryStatistics> memoryStatistics() override;

    static MemoryStatistics parseMeminfo(std::string_view text);
    // The third column of a zram device's mm_stat: the memory it uses, in bytes.
    static std::uint64_t parseZramMmStat(std::string_view text);

private:
    std::string meminfoPath_;
    std::string blockRoot_;
};

}  // namespace procfs
