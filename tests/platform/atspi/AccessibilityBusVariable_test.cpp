#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/atspi/AccessibilityBusVariable.h"

namespace {

struct Case {
    std::string name;
    std::optional<std::string> session;  // the variable as the program was started
    std::vector<const char*> placed;     // what the program puts there, in turn (nullptr: none)
    std::optional<std::string> environment;
};

std::optional<std::string> environment() {
    const char* value = std::getenv("AT_SPI_BUS_ADDRESS");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// In a child process: the session's value is kept once for the whole process.
void runCase(const Case& c) {
    if (c.session) ::setenv("AT_SPI_BUS_ADDRESS", c.session->c_str(), 1);
    else ::unsetenv("AT_SPI_BUS_ADDRESS");
    for (const char* value : c.placed) {
        atspi::setToolkitBusVariable(value);
        if (atspi::sessionBusVariable() != c.session.value_or("")) std::_Exit(2);
    }
    if (atspi::sessionBusVariable() != c.session.value_or("")) std::_Exit(2);
    if (environment() != c.environment) std::_Exit(3);
    std::_Exit(0);
}

}  // namespace

TEST(AccessibilityBusVariable, TheSessionsValueOutlivesWhatTheToolkitIsGiven) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<Case> cases{
        {"nothing placed: the environment's value", "unix:path=/run/a11y", {}, "unix:path=/run/a11y"},
        {"unset, a placeholder placed", std::nullopt, {"disabled:"}, "disabled:"},
        {"unset, placed and taken back", std::nullopt, {"disabled:", nullptr}, std::nullopt},
        {"set, placed over and then cleared", "unix:path=/run/a11y", {"disabled:", "other:", nullptr}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(runCase(c), testing::ExitedWithCode(0), "");
    }
}
