#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace procfs {

// The host's CPU tick counters in the four classes the CPU sampler reports.
struct CpuTicks {
    std::uint64_t user = 0, system = 0, idle = 0, nice = 0;
    bool operator==(const CpuTicks&) const = default;
};

class ICpuTicksSource {
public:
    virtual ~ICpuTicksSource() = default;
    // The counters now, or nullopt when they cannot be read.
    virtual std::optional<CpuTicks> cpuTicks() = 0;
};

// The aggregate "cpu" line of /proc/stat.
class ProcStatCpuTicks : public ICpuTicksSource {
public:
    explicit ProcStatCpuTicks(std::string path = "/proc/stat") : path_(std::move(path)) {}
    std::optional<CpuTicks> cpuTicks() override;

    // Columns: user nice system idle iowait irq softirq steal guest guest_nice.
    // user = user, nice = nice: the kernel already counts guest time inside them.
    // system = system + irq + softirq: time the kernel works for this machine.
    // idle = idle + iowait: a CPU waiting on a disk is free to run other work.
    // steal is left out: time the hypervisor gave to other guests is neither used nor
    // available here, so the shares are of the time this machine had its processors.
    static std::optional<CpuTicks> parse(std::string_view text);

private:
    std::string path_;
};

}  // namespace procfs
