#include <benchmark/benchmark.h>

#include "core/ConfigGroup.h"
#include "core/FileManager.h"
#include "statistics/IconFile.h"
#include "statistics/MonitoringApplications.h"
#include "statistics/OVApplicationInfo.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "StatisticsFixtures.h"

namespace {

class Observer : public IObserverApplications {
public:
    combine::PassthroughSubject<ApplicationInfoPtr>& didChangeApplication() override { return subject; }
    combine::PassthroughSubject<ApplicationInfoPtr> subject;
};

// One application span through the recorder: the switch read from config_share.plist,
// the icon file's existence check, the category lookup (bundleFile decides how many list
// reads: "debian-xterm.desktop" stops at the third list, an unknown name reads all four),
// then open, insert and close of stats.db.
void recordedApplicationSpan(benchmark::State& state, const char* bundleFile) {
    testsupport::ScopedHome home;
    FileManager::createAppFolders();
    testsupport::writeSwitches(true, false);
    auto observer = std::make_shared<Observer>();
    auto repository = std::make_shared<RepositorySQLiteApplicationStatistics>();
    repository->createTable();
    MonitoringApplications recorder(std::make_shared<ConfigGroup>(), observer, repository);
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::gray);
    ApplicationInfoPtr span = std::make_shared<OVApplicationInfo>("xterm", bundleFile, icon, 42.5, 0);
    observer->subject.send(span);  // the icon file exists from here on, as in a long run
    for (auto _ : state) observer->subject.send(span);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(recordedApplicationSpan, developer, "debian-xterm.desktop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(recordedApplicationSpan, uncategorised, "unknown.desktop")->Unit(benchmark::kMicrosecond);
