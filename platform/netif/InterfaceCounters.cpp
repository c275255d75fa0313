#include "platform/netif/InterfaceCounters.h"

#include <charconv>

#include "platform/procfs/ProcFile.h"

namespace netif {

std::vector<InterfaceCounters> ProcNetDevCounters::parse(std::string_view text) {
    std::vector<InterfaceCounters> counters;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        std::size_t colon = line.find(':');
        // The two header lines hold '|' and no "name:".
        if (colon == std::string_view::npos || line.find('|') != std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
        // received: bytes packets errs drop fifo frame compressed multicast; sent: bytes ...
        std::uint64_t column[9] = {};
        const char* cursor = line.data() + colon + 1;
        const char* end = line.data() + line.size();
        bool complete = true;
        for (auto& value : column) {
            while (cursor < end && *cursor == ' ') ++cursor;
            auto [next, error] = std::from_chars(cursor, end, value);
            if (error != std::errc()) {
                complete = false;
                break;
            }
            cursor = next;
        }
        if (!complete || name.empty()) continue;
        counters.push_back({std::string(name), column[0], column[8]});
    }
    return counters;
}

std::optional<std::vector<InterfaceCounters>> ProcNetDevCounters::interfaceCounters() {
    // Whole, however many interfaces there are (container and VPN hosts have thousands):
    // a list cut short would end in a line of wrong figures.
    std::optional<std::string> text = procfs::readAll(path_, limit_);
    if (!text || text->empty()) return std::nullopt;
    return parse(*text);
}

}  // namespace netif
