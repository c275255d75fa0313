#include "platform/procfs/ProcessSandbox.h"

#include <sstream>

#include "platform/procfs/ProcFile.h"
#include "platform/procfs/ProcessExecutable.h"
#include "platform/strings/Strings.h"

namespace procfs {

namespace {

// Both files are a few hundred bytes; more is no file of the sandbox's making.
constexpr std::size_t kMaxFile = 64 * 1024;

std::string readBounded(const std::string& path) {
    std::string buffer(kMaxFile, '\0');
    long n = readInto(path, buffer.data(), buffer.size());
    if (n <= 0) return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

// Application ids are reverse-DNS names: letters, digits, '_', '-' and '.'.
bool isAppId(const std::string& id) {
    if (id.empty() || id.size() > 255 || id.front() == '.' || id.find('.') == std::string::npos) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return id.find("..") == std::string::npos;
}

}  // namespace

std::optional<ProcessSandbox> sandboxOfFlatpakInfo(const std::string& text) {
    std::istringstream in(text);
    std::string line, group, name, appPath;
    while (std::getline(in, line)) {
        auto trimmed = std::string(strings::trimmed(line));
        if (!trimmed.empty() && trimmed.front() == '[') {
            group = trimmed;
            continue;
        }
        auto eq = trimmed.find('=');
        if (eq == std::string::npos) continue;
        auto key = std::string(strings::trimmed(std::string_view(trimmed).substr(0, eq)));
        auto value = std::string(strings::trimmed(std::string_view(trimmed).substr(eq + 1)));
        if (group == "[Application]" && key == "name") name = value;
        if (group == "[Instance]" && key == "app-path") appPath = value;
    }
    if (!isAppId(name)) return std::nullopt;
    ProcessSandbox sandbox{ProcessSandbox::Kind::flatpak, name, {}};
    // app-path is INSTALLATION/app/ID/ARCH/BRANCH/COMMIT/files.
    if (auto at = appPath.find("/app/" + name + "/"); at != std::string::npos && at > 0 && appPath.front() == '/')
        sandbox.installation = appPath.substr(0, at);
    return sandbox;
}

std::optional<ProcessSandbox> sandboxOfCgroup(const std::string& text) {
    const std::string prefix = "app-flatpak-";
    for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        auto end = text.find(".scope", at);
        auto slash = text.find_first_of("/\n", at);
        if (end == std::string::npos || (slash != std::string::npos && slash < end)) continue;
        std::string middle = text.substr(at + prefix.size(), end - at - prefix.size());
        // ID-N: the id ends at the last '-', before the instance number.
        auto dash = middle.rfind('-');
        if (dash == std::string::npos) continue;
        std::string id = middle.substr(0, dash);
        if (isAppId(id)) return ProcessSandbox{ProcessSandbox::Kind::flatpak, id, {}};
    }
    return std::nullopt;
}

std::optional<ProcessSandbox> sandboxOfExecutable(const std::string& path) {
    const std::string prefix = "/snap/";
    if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    auto end = path.find('/', prefix.size());
    if (end == std::string::npos) return std::nullopt;
    std::string name = path.substr(prefix.size(), end - prefix.size());
    // /snap/bin holds the launchers, not a snap.
    if (name.empty() || name == "bin") return std::nullopt;
    return ProcessSandbox{ProcessSandbox::Kind::snap, name, {}};
}

std::optional<ProcessSandbox> sandboxOfProcess(std::uint32_t pid, const std::string& procRoot) {
    if (pid == 0) return std::nullopt;
    const std::string folder = procRoot + "/" + std::to_string(pid);
    if (auto sandbox = sandboxOfFlatpakInfo(readBounded(folder + "/root/.flatpak-info"))) return sandbox;
    if (auto sandbox = sandboxOfCgroup(readBounded(folder + "/cgroup"))) return sandbox;
    if (procRoot == "/proc") {
        if (auto executable = executableOfProcess(pid)) return sandboxOfExecutable(*executable);
    }
    return std::nullopt;
}

}  // namespace procfs
