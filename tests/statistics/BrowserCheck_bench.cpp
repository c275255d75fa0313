#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/atspi/AtspiPageReader.h"
#include "platform/atspi/FakeBrowser.h"
#include "platform/dbus/PrivateBus.h"
#include "platform/scripts/PageScriptRunner.h"
#include "platform/x11/XcbWindowList.h"

namespace {

// One polling check's own cost in the program, without the browser: loading the browser's
// page script from its file and asking the accessibility bus on the kept connection. The
// browser here is a thread on a private bus that answers at once; a real browser's
// answers are measured by scripts/idle-cost.sh.
void pageScriptRun(benchmark::State& state) {
    testsupport::PrivateBus bus;
    ::setenv("AT_SPI_BUS_ADDRESS", bus.address().toUtf8().constData(), 1);
    testsupport::FakeBrowser browser(bus.address());
    browser.set({{"/f/1", true, "/doc/1"}}, {{"/doc/1", {{"URI", "https://example.org/a/page/of/some/length?with=query"}}}});

    QTemporaryDir dir;
    std::string path = dir.filePath("Chrome.scpt").toStdString();
    std::ofstream(path) << "# The address of the page in the active window of " << testsupport::fakeBrowser << ".\n"
                        << "reader atspi\napplication " << testsupport::fakeBrowser << "\nreturn address\n";
    scripts::PageScriptRunner runner({{"atspi", std::make_shared<atspi::AtspiPageReader>(std::chrono::seconds(10), std::chrono::milliseconds(1500),
                                                                        std::chrono::milliseconds(400), testsupport::isThisProcess)}});
    for (auto _ : state) {
        auto run = runner.run(path);
        if (run.status != scripts::ScriptRun::Status::finished) state.SkipWithError("script failed");
        benchmark::DoNotOptimize(run);
    }
    ::unsetenv("AT_SPI_BUS_ADDRESS");
}
BENCHMARK(pageScriptRun)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The other half of a check in the program: the on-screen window list, taken at every
// check (with each window's process named from /proc). Needs a display; run under Xvfb
// with a few windows open.
void windowListRead(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    x11::XcbWindowList windows;
    std::size_t count = 0;
    for (auto _ : state) {
        auto list = windows.onScreenWindows();
        if (!list) {
            state.SkipWithError("no window list");
            break;
        }
        count = list->size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["windows"] = static_cast<double>(count);
}
BENCHMARK(windowListRead)->Unit(benchmark::kMicrosecond);

}  // namespace
