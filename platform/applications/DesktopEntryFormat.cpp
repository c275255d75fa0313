/*
 * Reads desktop-entry values: unescaping string values, splitting Exec into arguments, picking the
 * program an argument list runs and checking a TryExec value on the file system. execArguments
 * takes the output of unescaped, and programOf the output of execArguments.
 */
#include "platform/applications/DesktopEntryFormat.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace desktopentry {

std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept; for example a\sb
        // gives "a b", while \$ stays as it is for the Exec quoting.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default:
            out.push_back('\\');
            out.push_back(next);
        }
    }
    return out;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::vector<std::string>> execArguments(std::string_view exec) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && isBlank(exec[i])) ++i;
        if (i == exec.size()) break;
        std::string word;
        bool quoted = false;
        bool onlyFieldCodes = true;  // a word of field codes alone is left out whole
        while (i < exec.size() && !isBlank(exec[i])) {
            char c = exec[i];
            // Inside quotes a backslash is dropped only before ", `, $ or \; before any other
            // character it stays, and reaching the end with the quote open gives none.
            if (c == '"') {
                quoted = true;
                onlyFieldCodes = false;
                for (++i;; ++i) {
                    if (i == exec.size()) return std::nullopt;
                    if (exec[i] == '"') break;
                    if (exec[i] == '\\' && i + 1 < exec.size()) {
                        char escaped = exec[i + 1];
                        if (escaped == '"' || escaped == '`' || escaped == '$' || escaped == '\\') ++i;
                    }
                    word.push_back(exec[i]);
                }
                ++i;
            } else if (c == '%' && i + 1 < exec.size()) {
                if (exec[i + 1] == '%') {
                    word.push_back('%');
                    onlyFieldCodes = false;
                }
                i += 2;
            } else {
                if (c == '\\' && i + 1 < exec.size()) ++i;
                word.push_back(exec[i]);
                onlyFieldCodes = false;
                ++i;
            }
        }
        // A quoted empty word such as "" still counts as an argument.
        if (quoted || !onlyFieldCodes) arguments.push_back(std::move(word));
    }
    return arguments;
}

// For example env -u HOME A=1 /usr/bin/foo --x gives /usr/bin/foo; env is skipped only as the
// first word, and an empty word or nothing but env's words gives an empty program.
std::string programOf(const std::vector<std::string>& arguments) {
    bool afterEnv = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word.empty()) return {};
        if (!afterEnv && word == "env") {
            afterEnv = true;
            continue;
        }
        if (afterEnv) {
            // env's options that take the next word: a variable to unset, a folder.
            if (word == "-u" || word == "--unset" || word == "-C" || word == "--chdir") {
                ++i;
                continue;
            }
            if (word.find('=') != std::string::npos || word.front() == '-') continue;
        }
        return word;
    }
    return {};
}

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool isInstalled(const std::string& tryExec) {
    if (tryExec.empty()) return true;
    // A value with a slash must be absolute: a relative one like bin/app is never installed.
    if (tryExec.find('/') != std::string::npos) return tryExec.front() == '/' && isExecutableFile(tryExec);
    const char* variable = std::getenv("PATH");
    // An unset or empty PATH falls back to a fixed list, and empty or relative entries on it are
    // skipped.
    std::string_view path = variable && *variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = std::min(path.find(':', start), path.size());
        std::string_view folder = path.substr(start, end - start);
        start = end + 1;
        if (!folder.empty() && folder.front() == '/' && isExecutableFile(std::string(folder) + "/" + tryExec))
            return true;
    }
    return false;
}

}  // namespace desktopentry
