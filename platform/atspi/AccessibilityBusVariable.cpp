#include "platform/atspi/AccessibilityBusVariable.h"

#include <cstdlib>
#include <mutex>
#include <optional>

namespace atspi {

namespace {

constexpr const char* kVariable = "AT_SPI_BUS_ADDRESS";

// The environment is written only under this lock, and read here under it too.
std::mutex lock;
std::optional<std::string> kept;

std::string environmentValue() {
    const char* value = std::getenv(kVariable);
    return value ? value : "";
}

}  // namespace

std::string sessionBusVariable() {
    std::lock_guard guard(lock);
    return kept ? *kept : environmentValue();
}

void setToolkitBusVariable(const char* value) {
    std::lock_guard guard(lock);
    if (!kept) kept = environmentValue();
    if (value) ::setenv(kVariable, value, 1);
    else ::unsetenv(kVariable);
}

}  // namespace atspi
