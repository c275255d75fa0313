#pragma once

#include <string>

namespace process {

// The outcome of one run of a script file.
struct ScriptRun {
    enum class Status {
        notLoaded,  // the file is not an executable file
        failed,     // it could not be started, exited with a failure, or ran too long
        finished,   // it exited with success
    };
    Status status = Status::notLoaded;
    // finished: the standard output without surrounding blanks and line breaks (may be
    // empty); failed: what went wrong (may be empty).
    std::string text;
};

// Runs a script file with no arguments and gives what it printed.
class IScriptRunner {
public:
    virtual ~IScriptRunner() = default;
    virtual ScriptRun run(const std::string& path) = 0;
};

}  // namespace process
