#pragma once

#include <string>

namespace scripts {

// The outcome of one run of a script file.
struct ScriptRun {
    enum class Status {
        notLoaded,  // the file cannot be read or is not such a script
        failed,     // it ran and gave no result
        finished,   // it ran and gave a result
    };
    Status status = Status::notLoaded;
    // finished: the result without surrounding blanks and line breaks (may be empty);
    // failed: what went wrong (may be empty).
    std::string text;
};

// Loads a script file and runs it with no arguments.
class IScriptRunner {
public:
    virtual ~IScriptRunner() = default;
    virtual ScriptRun run(const std::string& path) = 0;
};

}  // namespace scripts
