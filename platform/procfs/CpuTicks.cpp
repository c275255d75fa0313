/*
 * Reads the head of the stat file and folds the first seven columns of its aggregate cpu line into
 * the four CpuTicks classes.
 */
#include "platform/procfs/CpuTicks.h"

#include <charconv>

#include "platform/procfs/ProcFile.h"

namespace procfs {

std::optional<CpuTicks> ProcStatCpuTicks::cpuTicks() {
    // The aggregate line comes first and is short; the rest of the file is not needed.
    char buffer[512];
    if (readInto(path_, buffer, sizeof buffer) <= 0) return std::nullopt;
    return parse(buffer);
}

std::optional<CpuTicks> ProcStatCpuTicks::parse(std::string_view text) {
    if (text.substr(0, 4) != "cpu ") return std::nullopt;
    std::uint64_t column[7] = {};
    const char* cursor = text.data() + 4;
    const char* end = text.data() + text.size();
    for (auto& value : column) {
        while (cursor < end && *cursor == ' ') ++cursor;
        // Fewer than seven numbers fails, since the line break before the next line stops
        // from_chars.
        auto [next, error] = std::from_chars(cursor, end, value);
        if (error != std::errc()) return std::nullopt;
        cursor = next;
    }
    enum { user, nice, system, idle, iowait, irq, softirq };
    // Example: "cpu  10 2 30 400 5 6 7" gives user 10, system 43, idle 405, nice 2.
    return CpuTicks{column[user], column[system] + column[irq] + column[softirq], column[idle] + column[iowait],
                    column[nice]};
}

}  // namespace procfs
