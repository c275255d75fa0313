// One tick of each sampler on this machine's kernel files, and the file search against
// find(1) on one generated tree. See BENCHMARKS.md.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "ManualTimer.h"
#include "platform/files/ParallelFileSearch.h"
#include "platform/volumes/MountedVolumes.h"
#include "sampling/NetworkUsage.h"
#include "sampling/ObserverCPU.h"
#include "sampling/ObserverDisks.h"
#include "sampling/ObserverNetTraffic.h"
#include "sampling/ObserverRAM.h"
#include "support/FileTree.h"

namespace {

template <class Make>
void tickLoop(benchmark::State& state, Make make) {
    auto timer = std::make_shared<ManualTimer>();
    auto observer = make(timer);
    for (auto _ : state) timer->fire();
    timer->release();
}

void BM_TickCPU(benchmark::State& state) {
    tickLoop(state, [](auto timer) { return ObserverCPU::make(timer, std::make_shared<procfs::ProcStatCpuTicks>()); });
}
void BM_TickRAM(benchmark::State& state) {
    tickLoop(state,
             [](auto timer) { return ObserverRAM::make(timer, std::make_shared<procfs::ProcMemoryStatistics>()); });
}
void BM_TickDisks(benchmark::State& state) {
    tickLoop(state, [](auto timer) { return ObserverDisks::make(timer, std::make_shared<volumes::MountedVolumes>()); });
}
void BM_TickNetTraffic(benchmark::State& state) {
    // No path monitor: the first interface of /proc/net/dev stays measured.
    tickLoop(state, [](auto timer) {
        auto observer = ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(), nullptr);
        return observer;
    });
}
BENCHMARK(BM_TickCPU);
BENCHMARK(BM_TickRAM);
BENCHMARK(BM_TickDisks);
BENCHMARK(BM_TickNetTraffic);

// 40 000 files in 2 000 folders, four levels deep; one in five is large, half of those old.
const std::string& benchTree() {
    static const std::string root = [] {
        std::string path = std::filesystem::temp_directory_path().string() + "/orvelin-bench-tree";
        if (!std::filesystem::exists(path + "/.complete")) {
            std::filesystem::remove_all(path);
            for (int folder = 0; folder < 2000; ++folder) {
                std::string dir = path + "/" + std::to_string(folder % 10) + "/" + std::to_string(folder % 100) + "/" +
                                  std::to_string(folder);
                for (int file = 0; file < 20; ++file) {
                    bool large = (folder + file) % 5 == 0;
                    bool old = (folder + file) % 2 == 0;
                    testsupport::makeFile(dir + "/file" + std::to_string(file) + (file % 3 ? ".jpg" : ".bin"),
                                          large ? 200000 + file : 4096, old ? 90 : 5);
                }
            }
            testsupport::makeFile(path + "/.complete", 0, 0);
        }
        return path;
    }();
    return root;
}

void BM_FileSearch(benchmark::State& state) {
    files::FileSearchQuery query{benchTree(), 102400,
                                 std::chrono::system_clock::now() - std::chrono::seconds(2592000)};
    files::ParallelFileSearch search(static_cast<unsigned>(state.range(0)));
    std::atomic<bool> stop{false};
    std::size_t found = 0;
    for (auto _ : state) {
        auto result = search.search(query, stop);
        found = result.files.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FileSearch)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindCommand(benchmark::State& state) {
    std::string command = "find '" + benchTree() + "' -xdev -type f -size +100k -mtime +30 -printf '%s %p\\n'";
    std::size_t lines = 0;
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        lines = 0;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe)) ++lines;
        ::pclose(pipe);
    }
    state.counters["found"] = static_cast<double>(lines);
}
BENCHMARK(BM_FindCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long a running search takes to end once stop is set.
void BM_FileSearchStopLatency(benchmark::State& state) {
    files::FileSearchQuery query{benchTree(), 102400,
                                 std::chrono::system_clock::now() - std::chrono::seconds(2592000)};
    files::ParallelFileSearch search;
    for (auto _ : state) {
        state.PauseTiming();
        std::atomic<bool> stop{false};
        std::atomic<bool> running{false};
        std::thread worker([&] {
            running = true;
            search.search(query, stop);
        });
        while (!running) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
        stop = true;
        worker.join();
    }
}
BENCHMARK(BM_FileSearchStopLatency)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
