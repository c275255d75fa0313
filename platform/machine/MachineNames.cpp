/*
 * Reads firmware names from DMI and device-tree files under a root prefix, and the CPU brand from
 * cpuinfo. readSmallFile cuts each file at its first zero byte and strips trailing blanks.
 * firmwareText also trims, drops the known placeholders ignoring case and checks UTF-8, and
 * readHardwareNames tries the fields in a fixed fallback order. readHardwareModel uses only
 * readSmallFile, so it keeps placeholders.
 */
#include "platform/machine/MachineNames.h"

#include <cctype>
#include <fstream>
#include <string_view>

#include "platform/procfs/ProcFile.h"
#include "platform/strings/Strings.h"

namespace machine {
namespace {

std::optional<std::string> readSmallFile(const std::string& path) {
    std::string bytes = procfs::readWhole(path);
    // The device tree ends its strings with a zero byte; DMI with a newline.
    if (auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == ' ' || bytes.back() == '\t')) bytes.pop_back();
    // A file that is empty once cut this way gives nullopt.
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

// What firmware writes where its maker filled nothing in, compared without letter case.
constexpr std::string_view kPlaceholders[] = {
    "To Be Filled By O.E.M.", "To Be Filled By O.E.M", "System Product Name", "System manufacturer",
    "System Manufacturer Name", "System Version", "System Name", "Default string", "Default", "O.E.M.", "OEM",
    "Not Applicable", "Not Specified", "Not Available", "None", "N/A", "Unknown", "Undefined", "Invalid",
    "Type1ProductConfigId", "Type2 - Board Vendor Name1", "Type2 - Board Product Name1", "Base Board Manufacturer",
    "Base Board Product Name", "Product Name", "Manufacturer", "To be filled", "0123456789", "1234567890", "x.x",
    "xxxxxxxxxxxxxx",
};

// Compares byte by byte, so strings of different length never match.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A firmware field as text, or none: absent, blank, a placeholder.
std::optional<std::string> firmwareText(const std::string& path) {
    auto bytes = readSmallFile(path);
    if (!bytes) return std::nullopt;
    auto text = std::string(strings::trimmed(*bytes));
    if (text.empty()) return std::nullopt;
    for (auto placeholder : kPlaceholders)
        if (sameIgnoringCase(text, placeholder)) return std::nullopt;
    return strings::validUtf8(text);
}

}  // namespace

HardwareNames readHardwareNames(const std::string& root) {
    const std::string dmi = root + "/sys/class/dmi/id/";
    HardwareNames names;
    auto systemVendor = firmwareText(dmi + "sys_vendor");
    // The board's vendor is used only when the system vendor is absent, blank or a placeholder.
    names.vendor = systemVendor ? systemVendor : firmwareText(dmi + "board_vendor");
    if (systemVendor && sameIgnoringCase(*systemVendor, "LENOVO")) {
        // Lenovo puts the machine's type number in the product name and its name in the
        // version; hostnamectl shows the vendor as "Lenovo".
        names.vendor = "Lenovo";
        // If the version is missing or a placeholder, the product name is tried next.
        names.model = firmwareText(dmi + "product_version");
    }
    if (!names.model) names.model = firmwareText(dmi + "product_name");
    if (!names.model) names.model = firmwareText(dmi + "board_name");
    // The device tree's model is used only when DMI gave neither name, and the vendor then stays
    // empty.
    if (!names.vendor && !names.model) {
        for (const char* tree : {"/proc/device-tree/model", "/sys/firmware/devicetree/base/model"})
            if ((names.model = firmwareText(root + tree))) break;
    }
    return names;
}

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
        // "model name" wins even after a Processor or cpu line; the fallback keeps only the first
        // of those.
        if (key == "model name") return std::string(value);
        if (!fallback && (key == "Processor" || key == "cpu")) fallback = std::string(value);
    }
    return fallback;
}

}  // namespace machine
