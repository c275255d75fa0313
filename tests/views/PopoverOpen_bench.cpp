#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "DIContainer.h"
#include "GeneralAssembly.h"
#include "ObserversAssembly.h"
#include "core/AppCoordinator.h"
#include "core/Popover.h"
#include "sampling/ObserverProtocols.h"
#include "support/TestSupport.h"
#include "views/MainView.h"
#include "views/PopoverWarmUp.h"

namespace {

class BenchMenuBar : public IMenuBar {
public:
    void setupStatusItem() override {}
    combine::PassthroughSubject<StatusItemButton>& didClickButtonItem() override { return clicks; }
    void click() { clicks.send(StatusItemButton{QRect(900, 0, 24, 24)}); }
    combine::PassthroughSubject<StatusItemButton> clicks;
};

// Notes the first paint of a root view of the popover.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<MainView*>(watched)) painted = true;
        return false;
    }
};

// From the click on the status item to the end of the event-loop pass that painted the
// popover for the first time: the root view, its five cards with their view models
// (seeded from the samplers' stored samples), the window and its first frame.
void clickToFirstFrame(benchmark::State& state, bool warmUp) {
    testsupport::ScopedHome home;
    auto& container = DIContainer::shared().container();
    if (!container.resolve<IObserverCPUWithStorage>()) {
        GeneralAssembly().assemble(container);
        ObserversAssembly().assemble(container);
    }
    // Every sampler has ticked once, so the cards start from stored samples.
    DIContainer::shared().resolve<IObserverCPUWithStorage>();
    DIContainer::shared().resolve<IObserverRAMWithStorage>();
    DIContainer::shared().resolve<IObserverDisksWithStorage>();
    DIContainer::shared().resolve<IObserverNetTrafficWithStorage>();
    testsupport::spinEventLoop(300);

    // As the program does at idle time after start-up.
    if (warmUp) PopoverWarmUp::run();

    auto menuBar = std::make_shared<BenchMenuBar>();
    auto popover = std::make_shared<Popover>();
    auto coordinator = AppCoordinator::make(menuBar, popover);
    FirstPaint firstPaint;
    qApp->installEventFilter(&firstPaint);

    auto openAndClose = [&]() -> double {
        firstPaint.painted = false;
        QElapsedTimer clock;
        clock.start();
        menuBar->click();
        while (!firstPaint.painted) QCoreApplication::processEvents(QEventLoop::AllEvents);
        double seconds = double(clock.nsecsElapsed()) / 1e9;
        menuBar->click();  // closes
        testsupport::spinEventLoop(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return seconds;
    };
    // The first opening also loads fonts and artwork; it is measured apart.
    state.counters["first_open_ms"] = openAndClose() * 1000;
    std::vector<double> later;
    for (auto _ : state) {
        later.push_back(openAndClose());
        state.SetIterationTime(later.back());
    }
    std::sort(later.begin(), later.end());
    if (!later.empty()) state.counters["later_median_ms"] = later[later.size() / 2] * 1000;
    qApp->removeEventFilter(&firstPaint);
}

// Each in a process of its own (--benchmark_filter): the first opening of a process is
// measured, and after one of them nothing is cold any more.
void BM_PopoverClickToFirstFrame(benchmark::State& state) { clickToFirstFrame(state, false); }
void BM_PopoverClickToFirstFrameAfterWarmUp(benchmark::State& state) { clickToFirstFrame(state, true); }
BENCHMARK(BM_PopoverClickToFirstFrame)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopoverClickToFirstFrameAfterWarmUp)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
