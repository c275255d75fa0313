#include "platform/procfs/MemoryStatistics.h"

#include <charconv>
#include <dirent.h>
#include <cstring>

#include "platform/procfs/ProcFile.h"

namespace procfs {
namespace {

std::uint64_t number(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    std::uint64_t value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

}  // namespace

MemoryStatistics ProcMemoryStatistics::parseMeminfo(std::string_view text) {
    struct Field {
        std::string_view key;
        std::uint64_t MemoryStatistics::*member;
    };
    static constexpr Field fields[] = {
        {"MemTotal", &MemoryStatistics::memTotal},         {"MemFree", &MemoryStatistics::memFree},
        {"MemAvailable", &MemoryStatistics::memAvailable}, {"Active", &MemoryStatistics::active},
        {"Inactive", &MemoryStatistics::inactive},         {"Active(file)", &MemoryStatistics::activeFile},
        {"Inactive(file)", &MemoryStatistics::inactiveFile}, {"AnonPages", &MemoryStatistics::anonPages},
        {"Shmem", &MemoryStatistics::shmem},               {"SReclaimable", &MemoryStatistics::sReclaimable},
        {"Zswap", &MemoryStatistics::zswap},
    };
    MemoryStatistics result;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view key = line.substr(0, colon);
        for (const auto& field : fields) {
            if (field.key != key) continue;
            // Every figure the sampler uses is in kB (kibibytes).
            result.*field.member = number(line.substr(colon + 1)) * 1024;
            if (field.member == &MemoryStatistics::memAvailable) result.hasMemAvailable = true;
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
        text = text.substr(gap);
    }
    return number(text);
}

std::optional<MemoryStatistics> ProcMemoryStatistics::memoryStatistics() {
    char buffer[8192];
    if (readInto(meminfoPath_, buffer, sizeof buffer) <= 0) return std::nullopt;
    MemoryStatistics statistics = parseMeminfo(buffer);
    if (DIR* dir = ::opendir(blockRoot_.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, "zram", 4) != 0) continue;
            char stat[256];
            if (readInto(blockRoot_ + "/" + entry->d_name + "/mm_stat", stat, sizeof stat) > 0)
                statistics.zram += parseZramMmStat(stat);
        }
        ::closedir(dir);
    }
    return statistics;
}

}  // namespace procfs
