#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace procfs {

// The sandboxed package a process runs from, where the host runs it through Flatpak or
// Snap: inside, its executable and pid mean nothing to the host.
struct ProcessSandbox {
    enum class Kind { flatpak, snap };
    Kind kind = Kind::flatpak;
    std::string appId;         // the Flatpak application id, or the snap's name
    std::string installation;  // Flatpak: the installation folder it was deployed from; empty when unknown
};

// Flatpak: the application id of the sandbox's /.flatpak-info (readable for the user's own
// processes), else of the systemd scope Flatpak starts it in ("app-flatpak-ID-N.scope",
// readable for any process). Snap: the snap's name from its executable under /snap.
// procRoot moves /proc for tests.
std::optional<ProcessSandbox> sandboxOfProcess(std::uint32_t pid, const std::string& procRoot = "/proc");

// The parts of the above that read no /proc: .flatpak-info, a cgroup file, an executable path.
std::optional<ProcessSandbox> sandboxOfFlatpakInfo(const std::string& text);
std::optional<ProcessSandbox> sandboxOfCgroup(const std::string& text);
std::optional<ProcessSandbox> sandboxOfExecutable(const std::string& path);

}  // namespace procfs
