#pragma once

#include <optional>
#include <string>

namespace machine {

// The hardware model as the firmware names it: the DMI product name, else the device
// tree's model (boards without DMI). Raw bytes up to the first zero, trailing blanks cut.
// root prefixes every path so fixtures can stand in for /sys and /proc.
std::optional<std::string> readHardwareModel(const std::string& root = {});

// The machine as its firmware names it, as hostnamectl shows it (Hardware Vendor and
// Hardware Model): DMI's system vendor and product name (a ThinkPad's name is its
// product version), the board's where the system's are missing, else the device tree's
// model (boards without DMI, no vendor). The firmware's placeholders ("To Be Filled By
// O.E.M.", "System Product Name", "Default string" ...) count as none. Valid UTF-8.
struct HardwareNames {
    std::optional<std::string> vendor;
    std::optional<std::string> model;
};
HardwareNames readHardwareNames(const std::string& root = {});

// The processor's brand text from /proc/cpuinfo: the first "model name" (x86), else the
// first "Processor" or "cpu" line (older ARM, POWER). Raw bytes, not checked for UTF-8.
std::optional<std::string> readCpuBrand(const std::string& cpuinfoPath = "/proc/cpuinfo");

}  // namespace machine
