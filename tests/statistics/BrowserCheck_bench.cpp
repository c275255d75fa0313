#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/atspi/KeptReaderClient.h"
#include "platform/atspi/ReaderSocket.h"
#include "platform/scripts/PageScriptRunner.h"
#include "platform/x11/XcbWindowList.h"

namespace {

// One polling check's own cost in the program, without the browser: loading the browser's
// page script from its file and asking a kept reader over its socket. The reader here is
// a thread that answers at once; the real reader's bus calls are measured by
// scripts/idle-cost.sh.
void pageScriptRun(benchmark::State& state) {
    std::string session = "unix:path=/nonexistent/orvelin-bench-" + std::to_string(::getpid());
    ::setenv("AT_SPI_BUS_ADDRESS", session.c_str(), 1);
    socklen_t length = 0;
    sockaddr_un address = atspi_reader::socketAddress("chromium", length);
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(listener, 16) != 0) {
        state.SkipWithError("the socket's name is taken");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        const std::string answer = "0https://example.org/a/page/of/some/length?with=query";
        while (!stop) {
            pollfd ready{listener, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    });

    QTemporaryDir dir;
    std::string path = dir.filePath("Chrome.scpt").toStdString();
    std::ofstream(path) << "# The address of the page in the active window of chromium.\n"
                           "reader atspi\napplication chromium\nreturn address\n";
    scripts::PageScriptRunner runner(
        {{"atspi", std::make_shared<atspi::KeptReaderClient>("/nonexistent/orvelin_atspi_reader")}});
    for (auto _ : state) {
        auto run = runner.run(path);
        if (run.status != scripts::ScriptRun::Status::finished) state.SkipWithError("script failed");
        benchmark::DoNotOptimize(run);
    }
    stop = true;
    reader.join();
    ::close(listener);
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
