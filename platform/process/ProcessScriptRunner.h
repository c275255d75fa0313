#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/process/IScriptRunner.h"

namespace process {

// Starts the file itself as a process (no shell, no arguments) in a process group of its
// own, with standard input from /dev/null, and waits at most the time-out; a run that takes
// longer is killed with its whole group. The child gets the environment the runner was
// made in, plus the extra variables.
class ProcessScriptRunner : public IScriptRunner {
public:
    explicit ProcessScriptRunner(std::chrono::milliseconds timeout = std::chrono::milliseconds(1500),
                                 std::map<std::string, std::string> extraEnvironment = {});

    ScriptRun run(const std::string& path) override;

    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    std::chrono::milliseconds timeout_;
    std::vector<std::string> environment_;
};

}  // namespace process
