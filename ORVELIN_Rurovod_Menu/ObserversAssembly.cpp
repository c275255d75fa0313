#include "ObserversAssembly.h"

#include <mutex>

#include "core/DebugPrint.h"
#include "core/FatalError.h"
#include "core/TimerConcurrent.h"
#include "platform/clock/SystemClock.h"
#include "platform/dbus/DBusScreenLockNotifier.h"
#include "platform/netlink/RtnetlinkPathMonitor.h"
#include "platform/procfs/CpuTicks.h"
#include "platform/procfs/MemoryStatistics.h"
#include "platform/volumes/MountedVolumes.h"
#include "sampling/ObserverCPU.h"
#include "sampling/ObserverDisks.h"
#include "sampling/ObserverNetTraffic.h"
#include "sampling/ObserverRAM.h"
#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11Workspace.h"
#include "statistics/ObserverApplications.h"
#include "statistics/ObserverBrowsers.h"

namespace {

// Each sampler's timer thread is named after the sampler it runs.
std::shared_ptr<ITimerConcurrent> timerOf(di::Resolver& resolver, const std::string& role) {
    auto timer = resolver.resolve<ITimerConcurrent>();
    if (!timer) fatalError("Not found dependencies");
    if (auto own = std::dynamic_pointer_cast<TimerConcurrent>(timer)) own->nameThread(role);
    return timer;
}

// Both usage observers follow the one process-wide workspace; the line explaining an empty
// record on Wayland is printed once, by the program rather than by the platform layer.
std::shared_ptr<IWorkspace> workspace() {
    static std::once_flag explained;
    std::call_once(explained, [] {
        if (X11Workspace::isWaylandSession())
            debugPrint("Front application is not known on Wayland: application usage is not recorded");
    });
    return X11Workspace::shared();
}

}  // namespace

void ObserversAssembly::assemble(di::Container& container) {
    // Each sampler is made once and starts sampling as it is made.
    container
        .registerService<IObserverCPUWithStorage>([](di::Resolver& r) {
            return ObserverCPU::make(timerOf(r, "sampler.cpu"), std::make_shared<procfs::ProcStatCpuTicks>());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverRAMWithStorage>([](di::Resolver& r) {
            return ObserverRAM::make(timerOf(r, "sampler.ram"), std::make_shared<procfs::ProcMemoryStatistics>());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverDisksWithStorage>([](di::Resolver& r) {
            return ObserverDisks::make(timerOf(r, "sampler.disks"), std::make_shared<volumes::MountedVolumes>());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverNetTrafficWithStorage>([](di::Resolver& r) {
            auto timer = timerOf(r, "sampler.net");
            // The counter reader and the path monitor are the sampler's own, not shared.
            return ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(),
                                            std::make_shared<netlink::RtnetlinkPathMonitor>());
        })
        .inObjectScope(di::ObjectScope::container);
    // The platform layers are process-wide, so the browser observer follows the same
    // activations, inputs and locks.
    container
        .registerService<IObserverApplications>([](di::Resolver&) {
            return ObserverApplications::make(workspace(), X11InputMonitor::shared(),
                                              DBusScreenLockNotifier::shared(), SystemClock::shared());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverBrowsers>([](di::Resolver&) {
            return ObserverBrowsers::make(workspace(), X11InputMonitor::shared(),
                                          DBusScreenLockNotifier::shared(), SystemClock::shared(),
                                          BrowserEnvironment::system());
        })
        .inObjectScope(di::ObjectScope::container);
}
