// Runs a browser's page script as the program's page check does (the same runner, the same
// kept reader), for the hand-run and end-to-end checks: prints the address and exits 0;
// prints the reason on standard error and exits 1 when the run fails (an empty result
// included); exits 2 when the file does not load as a page script.

#include <cstdio>

#include "statistics/BrowserEnvironment.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCRIPT-FILE\n", argv[0]);
        return 2;
    }
    scripts::ScriptRun run = BrowserEnvironment::pageScriptRunner()->run(argv[1]);
    switch (run.status) {
        case scripts::ScriptRun::Status::notLoaded:
            std::fprintf(stderr, "%s: not a page script\n", argv[1]);
            return 2;
        case scripts::ScriptRun::Status::failed:
            std::fprintf(stderr, "%s\n", run.text.c_str());
            return 1;
        case scripts::ScriptRun::Status::finished:
            if (run.text.empty()) {
                std::fprintf(stderr, "the result is empty\n");
                return 1;
            }
            std::printf("%s\n", run.text.c_str());
            return 0;
    }
    return 1;
}
