/*
 * Turns /proc/meminfo and the mm_stat of each zram block device into MemoryStatistics.
 * parseMeminfo fills a MeminfoFields, memoryStatistics adds the zram figures to it, and statistics
 * maps the result into the sampler's terms. The parsers are static and take plain text, so any
 * string can be fed to them without the files.
 */
#include "platform/procfs/MemoryStatistics.h"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <cstring>

#include "platform/procfs/ProcFile.h"

namespace procfs {
namespace {

// Parses the leading decimal digits after any spaces. No digits gives 0, and parsing stops at the
// first non-digit, so " 512 kB" gives 512.
std::uint64_t number(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    std::uint64_t value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

}  // namespace

MeminfoFields ProcMemoryStatistics::parseMeminfo(std::string_view text) {
    struct Field {
        std::string_view key;
        std::uint64_t MeminfoFields::*member;
    };
    static constexpr Field fields[] = {
        {"MemTotal", &MeminfoFields::memTotal},         {"MemFree", &MeminfoFields::memFree},
        {"MemAvailable", &MeminfoFields::memAvailable}, {"Active", &MeminfoFields::active},
        {"Inactive", &MeminfoFields::inactive},         {"Active(file)", &MeminfoFields::activeFile},
        {"Inactive(file)", &MeminfoFields::inactiveFile}, {"AnonPages", &MeminfoFields::anonPages},
        {"Shmem", &MeminfoFields::shmem},               {"SReclaimable", &MeminfoFields::sReclaimable},
        {"Zswap", &MeminfoFields::zswap},
    };
    MeminfoFields result;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line may lack a line break; it is still read.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view key = line.substr(0, colon);
        // Keys compare whole, so Active does not match Active(file). Example: "MemTotal:
        // 16384256 kB" stores 16777478144.
        for (const auto& field : fields) {
            if (field.key != key) continue;
            // Every field read here is in kB (kibibytes).
            result.*field.member = number(line.substr(colon + 1)) * 1024;
            // The flag tells a missing MemAvailable from a real 0, which statistics needs to
            // choose its fallback.
            if (field.member == &MeminfoFields::memAvailable) result.hasMemAvailable = true;
            break;
        }
    }
    return result;
}

std::uint64_t ProcMemoryStatistics::parseZramMmStat(std::string_view text) {
    // orig_data_size compr_data_size mem_used_total ...
    for (int column = 0; column < 2; ++column) {
        std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) return 0;
        std::size_t gap = text.find(' ', start);
        if (gap == std::string_view::npos) return 0;
        // The kept text still starts with the gap, which number skips; a line with fewer than
        // three columns gives 0.
        text = text.substr(gap);
    }
    return number(text);
}

MemoryStatistics ProcMemoryStatistics::statistics(const MeminfoFields& f) {
    std::uint64_t filePages = f.activeFile + f.inactiveFile;
    std::uint64_t available = f.hasMemAvailable ? f.memAvailable : f.memFree + filePages + f.sReclaimable;
    // Clamped so a MemAvailable above MemTotal gives 0 rather than wrapping.
    std::uint64_t used = f.memTotal > available ? f.memTotal - available : 0;
    MemoryStatistics s;
    s.total = f.memTotal;
    s.free = f.memFree;
    s.active = f.active;
    s.inactive = f.inactive;
    s.appMemory = f.anonPages + f.shmem;
    s.compressed = f.zswap + f.zram;
    // Example: used 6 GiB with appMemory 4 and compressed 1 gives wired 1 GiB; appMemory 7 would
    // give 0.
    s.wired = used - std::min(used, s.appMemory + s.compressed);
    s.cachedFiles = filePages;
    return s;
}

std::optional<MemoryStatistics> ProcMemoryStatistics::memoryStatistics() {
    char buffer[8192];
    if (readInto(meminfoPath_, buffer, sizeof buffer) <= 0) return std::nullopt;
    MeminfoFields fields = parseMeminfo(buffer);
    if (DIR* dir = ::opendir(blockRoot_.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            // The prefix also skips . and ..; a missing blockRoot leaves zram at 0.
            if (std::strncmp(entry->d_name, "zram", 4) != 0) continue;
            char stat[256];
            if (readInto(blockRoot_ + "/" + entry->d_name + "/mm_stat", stat, sizeof stat) > 0)
                fields.zram += parseZramMmStat(stat);
        }
        ::closedir(dir);
    }
    return statistics(fields);
}

}  // namespace procfs
