#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace procfs {

// The executable of a process (/proc/PID/exe), without the " (deleted)" that the kernel
// appends once the program was replaced on disk while running (a package upgrade).
// A process of another user hides its exe link: there it is what its command line and
// name, which anyone may read, agree on (see below); nullopt when nothing can be read.
std::optional<std::string> executableOfProcess(std::uint32_t pid);

// The executable a command line names (/proc/PID/cmdline: its first word, a path or a
// name looked up in searchPath), when its file name begins with the process's name
// (/proc/PID/comm, cut at 15 bytes by the kernel): a program that rewrote its command
// line is not taken at its word.
std::optional<std::string> executableOfCommandLine(const std::string& cmdline, const std::string& comm,
                                                   const std::string& searchPath);

// Its last path component: the name by which applications and browsers are told apart.
std::optional<std::string> executableNameOfProcess(std::uint32_t pid);

}  // namespace procfs
