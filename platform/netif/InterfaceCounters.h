#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netif {

struct InterfaceCounters {
    std::string name;
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
};

class IInterfaceCountersSource {
public:
    virtual ~IInterfaceCountersSource() = default;
    // Every interface's byte counters, or nullopt when they cannot be read.
    virtual std::optional<std::vector<InterfaceCounters>> interfaceCounters() = 0;
};

// /proc/net/dev: one read for all interfaces, the kernel's 64-bit counters (the same
// figures as /sys/class/net/<name>/statistics/{rx,tx}_bytes). A file longer than `limit`
// gives none, never the part of it that fits.
class ProcNetDevCounters : public IInterfaceCountersSource {
public:
    explicit ProcNetDevCounters(std::string path = "/proc/net/dev", std::size_t limit = 16 << 20)
        : path_(std::move(path)), limit_(limit) {}
    std::optional<std::vector<InterfaceCounters>> interfaceCounters() override;
    static std::vector<InterfaceCounters> parse(std::string_view text);

private:
    std::string path_;
    std::size_t limit_;
};

}  // namespace netif
