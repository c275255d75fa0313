/*
 * Checks that xdg::dataHome, dataDirs and runtimeDir treat relative, empty and unset values of
 * XDG_DATA_HOME, XDG_DATA_DIRS and XDG_RUNTIME_DIR alike. Data home falls back to home +
 * "/.local/share", data dirs fall back to /usr/local/share and /usr/share, and the runtime folder
 * falls back to none. Each case sets the three variables through Variable, which restores them
 * when the case ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/XdgFolders.h"
#include "support/TestSupport.h"

namespace {

// Sets a variable for one case, or unsets it (none), and puts it back after.
class Variable {
public:
    // The old value is copied into saved_ before any change, because a setenv or unsetenv can
    // invalidate the pointer that getenv returned.
    Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Puts the saved value back, or unsets the variable if it had none, so one case never leaks
    // into the next.
    ~Variable() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept; the names passed in are string literals that outlive the object.
    const char* name_;
    std::optional<std::string> saved_;
};

using Value = std::optional<std::string>;

// Relative, empty and unset values all count as unset, as the base-directory rules say.
TEST(XdgFolders, RelativeEmptyOrUnsetValuesFallBack) {
    testsupport::ScopedHome scoped;
    const std::string home = scoped.path("home");
    struct Case {
        const char* name;
        Value dataHome, dataDirs, runtimeDir;
        std::string expectedDataHome;
        std::vector<std::string> expectedDataDirs;
        std::optional<std::string> expectedRuntimeDir;
    };
    const std::vector<std::string> standard = {"/usr/local/share", "/usr/share"};
    // The last row mixes entries. The empty entry between "::" and the relative ones, "share" and
    // "../x", are dropped, leaving {"/opt/share", "/usr/share"} in their original order.
    const std::vector<Case> cases = {
        {"absolute values", "/data/home", "/opt/share:/usr/share", "/run/user/1000",
         "/data/home", {"/opt/share", "/usr/share"}, "/run/user/1000"},
        {"unset", std::nullopt, std::nullopt, std::nullopt, home + "/.local/share", standard, std::nullopt},
        {"empty", "", "", "", home + "/.local/share", standard, std::nullopt},
        {"relative", "data/home", "share:./other", "run/user", home + "/.local/share", standard, std::nullopt},
        {"relative folders among absolute ones", std::nullopt, "share:/opt/share::../x:/usr/share", std::nullopt,
         home + "/.local/share", {"/opt/share", "/usr/share"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so all three variables are restored at the end of each case,
        // before the next case sets them.
        Variable dataHome("XDG_DATA_HOME", c.dataHome), dataDirs("XDG_DATA_DIRS", c.dataDirs),
            runtime("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(xdg::dataHome(), c.expectedDataHome);
        EXPECT_EQ(xdg::dataDirs(), c.expectedDataDirs);
        EXPECT_EQ(xdg::runtimeDir(), c.expectedRuntimeDir);
    }
}

}  // namespace
