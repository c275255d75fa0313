#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

// The benchmarks' entry point: a Qt application (offscreen unless a platform is set) for
// the ones that build widgets or post to the main queue. Taking main here keeps the test
// support's gtest main out of the benchmark program.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
