/*
 * Measures whether opening and closing every details popover leaves resident memory behind. The
 * delegate launches the app under a scoped home, and one shared VMFactory gives each view fresh
 * view models. Ten warm-up rounds fill the caches first. A single benchmark iteration then runs a
 * hundred rounds between two readings of resident size taken from /proc, and the readings and
 * their difference are reported as counters.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "AppDelegate.h"
#include "core/VMFactory.h"
#include "support/TestSupport.h"
#include "viewmodels/IMonitoringCPUDetailsViewModel.h"
#include "viewmodels/IMonitoringConnectedDevicesDetailsViewModel.h"
#include "viewmodels/IMonitoringInternalDiskDetailsViewModel.h"
#include "viewmodels/IMonitoringNetworkDetailsViewModel.h"
#include "viewmodels/IMonitoringRAMDetailsViewModel.h"
#include "views/details/MonitoringCPUDetailsView.h"
#include "views/details/MonitoringConnectedDevicesDetailsView.h"
#include "views/details/MonitoringInternalDiskDetailsView.h"
#include "views/details/MonitoringNetworkDetailsView.h"
#include "views/details/MonitoringRAMDetailsView.h"

namespace {

// Resident memory in KiB, after the allocator has handed back what it can: what stays is
// what is still held.
long residentKiB() {
    // Returning freed heap pages to the system first means memory that was released but kept by
    // the allocator is not counted as still held.
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    // The second field of statm is the resident size in pages; for example, with 4096-byte pages
    // each page adds 4 KiB.
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

using Maker = std::function<std::unique_ptr<QWidget>(const std::shared_ptr<VMFactory>&)>;

std::vector<Maker> detailsViews() {
    return {
        [](const auto& f) { return std::make_unique<MonitoringCPUDetailsView>(f, f->makeMonitoringCPUDetailsViewModel()); },
        [](const auto& f) { return std::make_unique<MonitoringRAMDetailsView>(f, f->makeMonitoringRAMDetailsViewModel()); },
        [](const auto& f) {
            return std::make_unique<MonitoringInternalDiskDetailsView>(f, f->makeMonitoringInternalDiskDetailsViewModel());
        },
        [](const auto& f) { return std::make_unique<MonitoringNetworkDetailsView>(f->makeMonitoringNetworkDetailsViewModel()); },
        [](const auto& f) {
            // The network and connected-devices views take only their view model, while the CPU,
            // RAM and disk views above also get the factory.
            return std::make_unique<MonitoringConnectedDevicesDetailsView>(f->makeMonitoringConnectedDevicesDetailsViewModel());
        },
    };
}

// One opening and closing of every details popover: each view is built with fresh view
// models, shown as its own window, drawn, hidden and released.
void openAndCloseEach(const std::shared_ptr<VMFactory>& factory) {
    for (const auto& make : detailsViews()) {
        auto view = make(factory);
        view->show();
        testsupport::spinEventLoop(15);
        view->hide();
        // The view is destroyed here, while it is hidden; the short spin after it lets the events
        // it queued run before the next view is built.
        view.reset();
        testsupport::spinEventLoop(5);
    }
    // Objects released with deleteLater during the round are deleted now, so they are gone before
    // the next memory reading.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_DetailsPopoversOpenClose100(benchmark::State& state) {
    testsupport::ScopedHome home;
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    auto factory = std::make_shared<VMFactory>();
    // Warm-up: fonts, symbol artwork, the first history and the caches of the toolkit.
    for (int i = 0; i < 10; ++i) openAndCloseEach(factory);
    long before = 0, after = 0;
    // Registered with one iteration, so this body runs once and before and after come from that
    // single pass.
    for (auto _ : state) {
        before = residentKiB();
        for (int i = 0; i < 100; ++i) openAndCloseEach(factory);
        after = residentKiB();
    }
    state.counters["rss_before_KiB"] = double(before);
    state.counters["rss_after_KiB"] = double(after);
    // For example, 80000 KiB before and 80512 KiB after gives 512 KiB kept across 500 openings,
    // which is 100 rounds of 5 views.
    state.counters["rss_growth_KiB"] = double(after - before);
    // Pairs with the launch call at the start, ending the app's run before the scoped home is
    // removed.
    delegate.applicationWillTerminate();
}
BENCHMARK(BM_DetailsPopoversOpenClose100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
