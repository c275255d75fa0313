#include "platform/scripts/PageScript.h"

#include <vector>

namespace scripts {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line's words, split at runs of blanks.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) found.push_back(line.substr(start, i - start));
    }
    return found;
}

bool isApplicationName(std::string_view name) {
    if (name.empty() || name.size() > 48) return false;
    for (char c : name) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '+' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

std::optional<PageScript> PageScript::parse(std::string_view text, const std::set<std::string>& readers) {
    if (text.size() > sizeLimit || text.find('\0') != std::string_view::npos) return std::nullopt;
    std::optional<std::string> reader, application;
    bool returnsAddress = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        auto parts = words(line);
        if (parts.empty() || parts[0].front() == '#') continue;
        if (parts.size() != 2) return std::nullopt;
        std::string_view command = parts[0], argument = parts[1];
        if (command == "reader") {
            if (reader || !readers.count(std::string(argument))) return std::nullopt;
            reader = std::string(argument);
        } else if (command == "application") {
            if (application || !isApplicationName(argument)) return std::nullopt;
            application = std::string(argument);
        } else if (command == "return") {
            if (returnsAddress || argument != "address") return std::nullopt;
            returnsAddress = true;
        } else {
            return std::nullopt;
        }
    }
    if (!reader || !application || !returnsAddress) return std::nullopt;
    return PageScript{*reader, *application};
}

}  // namespace scripts
