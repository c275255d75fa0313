#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <sys/stat.h>

#include "platform/process/ProcessScriptRunner.h"

namespace {

// One polling check's own cost, without the browser: starting a script that prints an
// address and reading it back (the accessibility query itself is measured by hand).
void scriptRun(benchmark::State& state) {
    QTemporaryDir dir;
    std::string path = dir.filePath("Chrome.scpt").toStdString();
    std::ofstream(path) << "#!/bin/sh\necho https://example.org/page\n";
    ::chmod(path.c_str(), 0755);
    process::ProcessScriptRunner runner;
    for (auto _ : state) {
        auto run = runner.run(path);
        if (run.status != process::ScriptRun::Status::finished) state.SkipWithError("script failed");
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(scriptRun)->Unit(benchmark::kMillisecond);

}  // namespace
