#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

// The one main of orvelin_benchmarks: a Qt application (offscreen without a display) and
// the build tree's resources, as for the tests.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("ORVELIN_RESOURCES")) setenv("ORVELIN_RESOURCES", ORVELIN_BINARY_DIR "/resources", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
