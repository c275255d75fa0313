#include <benchmark/benchmark.h>

#include "core/ConfigGroup.h"
#include "core/FileManager.h"
#include "statistics/IconFile.h"
#include "statistics/MonitoringApplications.h"
#include "statistics/OVApplicationInfo.h"
#include "statistics/RepositoryApplicationStatisticsItem.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "StatisticsFixtures.h"
#include "statistics/StatisticsWriter.h"

namespace {

class Observer : public IObserverApplications {
public:
    combine::PassthroughSubject<ApplicationInfoPtr>& didChangeApplication() override { return subject; }
    combine::PassthroughSubject<ApplicationInfoPtr> subject;
};

// One application span through the recorder, on the thread that ends it: the switch read
// from config_share.plist, the icon file's existence check, the category lookup
// (bundleFile decides how many list reads: "debian-xterm.desktop" stops at the third
// list, an unknown name reads all four), then the hand-over of the row to the writer.
void recordedApplicationSpan(benchmark::State& state, const char* bundleFile) {
    testsupport::ScopedHome home;
    FileManager::createAppFolders();
    testsupport::writeSwitches(true, false);
    auto observer = std::make_shared<Observer>();
    auto writer = std::make_shared<StatisticsWriter>();
    auto repository = std::make_shared<RepositorySQLiteApplicationStatistics>(writer);
    repository->createTable();
    MonitoringApplications recorder(std::make_shared<ConfigGroup>(), observer, repository);
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::gray);
    ApplicationInfoPtr span = std::make_shared<OVApplicationInfo>(
        "xterm", bundleFile, [icon] { return std::optional<QImage>(icon); }, 42.5, 0);
    observer->subject.send(span);  // the icon file exists from here on, as in a long run
    for (auto _ : state) observer->subject.send(span);
    state.SetItemsProcessed(state.iterations());
    writer->flush(std::chrono::seconds(60));
}

// The writer's side: rows in stats.db per second, handed over in bursts of `burst`.
void statisticsWriterRows(benchmark::State& state) {
    testsupport::ScopedHome home;
    FileManager::createAppFolders();
    auto writer = std::make_shared<StatisticsWriter>();
    RepositorySQLiteApplicationStatistics repository(writer);
    const auto burst = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i)
            repository.save(RepositoryApplicationStatisticsItem("2025-03-05 14:07:09", "APP", "xterm", 1, 0));
        writer->flush(std::chrono::seconds(60));
    }
    state.SetItemsProcessed(state.iterations() * burst);
}

}  // namespace

BENCHMARK_CAPTURE(recordedApplicationSpan, developer, "debian-xterm.desktop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(recordedApplicationSpan, uncategorised, "unknown.desktop")->Unit(benchmark::kMicrosecond);
BENCHMARK(statisticsWriterRows)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
