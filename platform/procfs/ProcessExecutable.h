#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace procfs {

// The executable of a process (/proc/PID/exe), without the " (deleted)" that the kernel
// appends once the program was replaced on disk while running (a package upgrade);
// nullopt when it cannot be read.
std::optional<std::string> executableOfProcess(std::uint32_t pid);

// Its last path component: the name by which applications and browsers are told apart.
std::optional<std::string> executableNameOfProcess(std::uint32_t pid);

}  // namespace procfs
