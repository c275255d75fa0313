#include "ObserversAssembly.h"

#include "core/FatalError.h"
#include "core/TimerConcurrent.h"
#include "platform/clock/SystemClock.h"
#include "platform/dbus/DBusScreenLockNotifier.h"
#include "platform/netlink/RtnetlinkPathMonitor.h"
#include "platform/procfs/CpuTicks.h"
#include "platform/procfs/MemoryStatistics.h"
#include "platform/session/DesktopSession.h"
#include "platform/volumes/MountedVolumes.h"
#include "sampling/ObserverCPU.h"
#include "sampling/ObserverDisks.h"
#include "sampling/ObserverNetTraffic.h"
#include "sampling/ObserverRAM.h"
#include "statistics/ObserverApplications.h"
#include "statistics/ObserverBrowsers.h"

namespace {

std::shared_ptr<ITimerConcurrent> timerOf(di::Resolver& resolver) {
    auto timer = resolver.resolve<ITimerConcurrent>();
    if (!timer) fatalError("Not found dependencies");
    return timer;
}

}  // namespace

void ObserversAssembly::assemble(di::Container& container) {
    // Each sampler is made once and starts sampling as it is made.
    container
        .registerService<IObserverCPUWithStorage>([](di::Resolver& r) {
            return ObserverCPU::make(timerOf(r), std::make_shared<procfs::ProcStatCpuTicks>());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverRAMWithStorage>([](di::Resolver& r) {
            return ObserverRAM::make(timerOf(r), std::make_shared<procfs::ProcMemoryStatistics>());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverDisksWithStorage>([](di::Resolver& r) {
            return ObserverDisks::make(timerOf(r), std::make_shared<volumes::MountedVolumes>());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverNetTrafficWithStorage>([](di::Resolver& r) {
            auto timer = timerOf(r);
            // The counter reader and the path monitor are the sampler's own, not shared.
            return ObserverNetTraffic::make(timer, std::make_shared<NetworkUsage>(),
                                            std::make_shared<netlink::RtnetlinkPathMonitor>());
        })
        .inObjectScope(di::ObjectScope::container);
    // The platform layers are process-wide, so the browser observer follows the same
    // activations, inputs and locks.
    container
        .registerService<IObserverApplications>([](di::Resolver&) {
            const auto& session = DesktopSession::shared();
            return ObserverApplications::make(session.workspace, session.inputMonitor,
                                              DBusScreenLockNotifier::shared(), SystemClock::shared());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverBrowsers>([](di::Resolver&) {
            const auto& session = DesktopSession::shared();
            return ObserverBrowsers::make(session.workspace, session.inputMonitor,
                                          DBusScreenLockNotifier::shared(), SystemClock::shared(),
                                          BrowserEnvironment::system());
        })
        .inObjectScope(di::ObjectScope::container);
}
