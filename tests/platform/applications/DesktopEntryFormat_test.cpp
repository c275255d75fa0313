/*
 * Verifies three desktop-entry helpers: reading an Exec value into arguments, finding the program
 * an argument list runs, and deciding whether a TryExec value names an installed executable. Exec
 * values pass through unescaped first and execArguments second, as the first test chains them.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/applications/DesktopEntryFormat.h"

namespace {

using Arguments = std::optional<std::vector<std::string>>;

// The Exec values as an entry's file holds them: the string escapes are read first, the
// quoting after them, and the field codes go.
TEST(DesktopEntryFormat, ExecIsReadByItsQuotingEscapesAndFieldCodes) {
    struct Case {
        const char* name;
        const char* value;
        Arguments arguments;
    };
    // For the escaped quote, unescaped turns each doubled backslash of the file text a \\"b\\" c
    // into one; the quoting then reads each backslash-quote as a plain quote, giving a "b" c. Four
    // backslashes end as one in the same way.
    const std::vector<Case> cases = {
        {"plain words", "vlc --started-from-file %U", Arguments({"vlc", "--started-from-file"})},
        {"a quoted program with a space", R"("/opt/My App/bin/myapp" %F)", Arguments({"/opt/My App/bin/myapp"})},
        {"a quoted argument inside a word", R"(sh -c "echo hi")", Arguments({"sh", "-c", "echo hi"})},
        {"an escaped quote in quotes", R"(say "a \\"b\\" c")", Arguments({"say", R"(a "b" c)"})},
        {"a literal backslash in quotes takes four", R"(echo "C:\\\\dir")", Arguments({"echo", R"(C:\dir)"})},
        {"a literal dollar in quotes", R"(echo "\\$HOME")", Arguments({"echo", "$HOME"})},
        {"a backtick in quotes", R"(echo "\\`date\\`")", Arguments({"echo", "`date`"})},
        {"a string-escaped space, quoted", R"("/opt/My\sApp/run")", Arguments({"/opt/My App/run"})},
        {"a string-escaped space unquoted parts words", R"(/opt/My\sApp/run)", Arguments({"/opt/My", "App/run"})},
        {"a tab between words", "prog\\t--flag", Arguments({"prog", "--flag"})},
        {"%% for a percent sign", "printf 100%%", Arguments({"printf", "100%"})},
        {"every field code left out", "app %f %F %u %U %d %D %n %N %i %c %k %v %m end", Arguments({"app", "end"})},
        {"an empty quoted argument stays", R"(app "")", Arguments({"app", ""})},
        {"a quote left open", R"("/opt/My App/bin/myapp)", std::nullopt},
        {"nothing", "", Arguments(std::vector<std::string>{})},
    };
    // A quote left open gives no arguments at all, while an empty value gives an empty list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopentry::execArguments(desktopentry::unescaped(c.value)), c.arguments);
    }
}

TEST(DesktopEntryFormat, TheProgramIsTheFirstArgumentPastEnv) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* program;
    };
    // env is skipped together with its VAR=value words and with the option -u and the name it
    // takes; when nothing follows, or the first argument is empty, the program is empty.
    const std::vector<Case> cases = {
        {"a path", {"/opt/My App/bin/myapp", "--new"}, "/opt/My App/bin/myapp"},
        {"a name", {"xterm"}, "xterm"},
        {"env and its variables", {"env", "LANG=C", "-u", "X", "xterm", "-class", "UXTerm"}, "xterm"},
        {"env alone", {"env", "A=1"}, ""},
        {"an empty first argument", {"", "x"}, ""},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopentry::programOf(c.arguments), c.program);
    }
}

TEST(DesktopEntryFormat, TryExecNamesAnExecutableByPathOrOnPath) {
    // A scratch bin folder holds an executable script and a plain file without execute permission.
    QTemporaryDir dir;
    const std::string bin = dir.filePath("bin").toStdString();
    ::mkdir(bin.c_str(), 0755);
    std::ofstream(bin + "/tool") << "#!/bin/sh\n";
    ::chmod((bin + "/tool").c_str(), 0755);
    std::ofstream(bin + "/data") << "not a program\n";
    // PATH is saved so it can be set back after the cases; the new PATH starts with a relative
    // folder, then the scratch one.
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", ("relative/bin:" + bin).c_str(), 1);
    struct Case {
        const char* name;
        std::string value;
        bool installed;
    };
    // An empty value counts as installed. A bare name is looked for in PATH's folders. A relative
    // path with a slash, a folder, or a file without execute permission counts as not installed.
    const std::vector<Case> cases = {
        {"none given", "", true},
        {"a name on PATH", "tool", true},
        {"an absolute path", bin + "/tool", true},
        {"a file that is not executable", "data", false},
        {"a name on no folder of PATH", "orvelin-missing-tool", false},
        {"a folder", bin, false},
        {"a relative path", "bin/tool", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktopentry::isInstalled(c.value), c.installed);
    }
    ::setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
