// Runs a browser's page script as the program's page check does (the same runner, the same
// kept bus connection), for the hand-run and end-to-end checks. Once: prints the address
// and exits 0; prints the reason on standard error and exits 1 when the run fails (an
// empty result included); exits 2 when the file does not load as a page script. With
// `--every SECONDS`: checks until ended, printing each check's address, or "! " and the
// reason, as a line of its own.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "statistics/BrowserEnvironment.h"

namespace {

// The check's line and exit status.
std::pair<std::string, int> check(scripts::IScriptRunner& runner, const char* script) {
    scripts::ScriptRun run = runner.run(script);
    switch (run.status) {
        case scripts::ScriptRun::Status::notLoaded:
            return {std::string("! ") + script + ": not a page script", 2};
        case scripts::ScriptRun::Status::failed:
            return {"! " + run.text, 1};
        case scripts::ScriptRun::Status::finished:
            if (run.text.empty()) return {"! the result is empty", 1};
            return {run.text, 0};
    }
    return {"! no result", 1};
}

}  // namespace

int main(int argc, char** argv) {
    double every = 0;
    if (argc == 4 && std::strcmp(argv[2], "--every") == 0) every = std::atof(argv[3]);
    if ((argc != 2 && every <= 0) || (argc != 2 && argc != 4)) {
        std::fprintf(stderr, "usage: %s SCRIPT-FILE [--every SECONDS]\n", argv[0]);
        return 2;
    }
    auto runner = BrowserEnvironment::pageScriptRunner();
    if (every > 0) {
        for (;;) {
            std::printf("%s\n", check(*runner, argv[1]).first.c_str());
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::duration<double>(every));
        }
    }
    auto [line, status] = check(*runner, argv[1]);
    if (status == 0) {
        std::printf("%s\n", line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.substr(2).c_str());
    }
    return status;
}
