/*
 * Names the program behind a Wayland toplevel. The process comes from Sway's tree, then its
 * executable, then the desktop entry matched by app id. When no process is known, the entry's
 * program stands in for the executable.
 */
#include "platform/wayland/ToplevelOwner.h"

#include <QStandardPaths>

#include "platform/procfs/ProcessExecutable.h"

namespace wayland {

namespace {

}  // namespace

std::optional<std::uint32_t> processOfToplevel(const Toplevel& toplevel, const std::vector<SwayWindow>& windows) {
    const SwayWindow* first = nullptr;
    for (const auto& window : windows) {
        // Windows without a process (pid 0) never match. Example: two "foot" windows with pids 10
        // and 20, where 20 is focused: an activated toplevel gets 20, an inactive one gets 10.
        if (window.appId != toplevel.appId || window.pid == 0) continue;
        if (toplevel.activated && window.focused) return window.pid;
        if (!first) first = &window;
    }
    return first ? std::optional<std::uint32_t>(first->pid) : std::nullopt;
}

namespace {

std::optional<std::string> programPath(const std::string& program) {
    if (program.empty()) return std::nullopt;
    // An absolute program is taken as it stands, without checking that it exists; a bare name is
    // looked up on PATH.
    if (program.front() == '/') return program;
    QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
    return found.isEmpty() ? std::nullopt : std::optional<std::string>(found.toStdString());
}

}  // namespace

ToplevelOwner ownerOfToplevel(const Toplevel& toplevel, const std::optional<std::vector<SwayWindow>>& swayTree,
                              const DesktopEntryIndex& index) {
    ToplevelOwner owner;
    if (swayTree) {
        owner.pid = processOfToplevel(toplevel, *swayTree);
        if (owner.pid) owner.executable = procfs::executableOfProcess(*owner.pid);
    }
    // The executable, when known, narrows the entry lookup; otherwise the empty string is passed.
    owner.entry = index.findByAppId(toplevel.appId, owner.executable.value_or(""));
    if (!owner.executable && owner.entry) owner.executable = programPath(owner.entry->program);
    return owner;
}

}  // namespace wayland
