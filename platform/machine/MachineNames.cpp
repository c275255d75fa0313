#include "platform/machine/MachineNames.h"

#include <fstream>

#include "platform/procfs/ProcFile.h"
#include "platform/strings/Strings.h"

namespace machine {
namespace {

std::optional<std::string> readSmallFile(const std::string& path) {
    std::string bytes = procfs::readWhole(path);
    // The device tree ends its strings with a zero byte; DMI with a newline.
    if (auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == ' ' || bytes.back() == '\t')) bytes.pop_back();
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> readHardwareModel(const std::string& root) {
    if (auto dmi = readSmallFile(root + "/sys/class/dmi/id/product_name")) return dmi;
    return readSmallFile(root + "/sys/firmware/devicetree/base/model");
}

std::optional<std::string> readCpuBrand(const std::string& cpuinfoPath) {
    std::ifstream in(cpuinfoPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::optional<std::string> fallback;
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto key = strings::trimmed(std::string_view(line).substr(0, colon));
        auto value = strings::trimmed(std::string_view(line).substr(colon + 1));
        if (value.empty()) continue;
        if (key == "model name") return std::string(value);
        if (!fallback && (key == "Processor" || key == "cpu")) fallback = std::string(value);
    }
    return fallback;
}

}  // namespace machine
