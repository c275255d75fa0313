#include "ObserversAssembly.h"

#include <mutex>

#include "core/DebugPrint.h"
#include "core/FatalError.h"
#include "core/TimerConcurrent.h"
#include "platform/clock/SystemClock.h"
#include "platform/dbus/DBusScreenLockNotifier.h"
#include "platform/gnome/GnomeShellWorkspace.h"
#include "platform/kwin/KWinScriptWorkspace.h"
#include "platform/netif/RtnetlinkPathMonitor.h"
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

// Each sampler's timer thread is named after the sampler it runs.
std::shared_ptr<ITimerConcurrent> timerOf(di::Resolver& resolver, const std::string& role) {
    auto timer = resolver.resolve<ITimerConcurrent>();
    if (!timer) fatalError("Not found dependencies");
    if (auto own = std::dynamic_pointer_cast<TimerConcurrent>(timer)) own->nameThread(role);
    return timer;
}

// Both usage observers follow the one desktop session; the line explaining why nothing is
// recorded where no layer tells the front application is printed once, by the program
// rather than by the platform layer.
const DesktopSession& session() {
    static std::once_flag explained;
    const DesktopSession& chosen = DesktopSession::shared();
    std::call_once(explained, [&] {
        if (!chosen.known)
            debugPrint("Front application is not known in this session: application usage is not recorded");
        if (auto kwin = std::dynamic_pointer_cast<KWinScriptWorkspace>(chosen.workspace))
            QObject::connect(kwin.get(), &KWinScriptWorkspace::scriptRefused, [] {
                debugPrint("KWin did not load the front-application script: application usage is not recorded");
            });
        if (auto gnome = std::dynamic_pointer_cast<GnomeShellWorkspace>(chosen.workspace))
            QObject::connect(gnome.get(), &GnomeShellWorkspace::extensionMissing, [] {
                debugPrint(std::string("GNOME Shell extension ") + GnomeShellWorkspace::kExtensionUuid +
                           " is not enabled: application usage is not recorded; run `gnome-extensions enable " +
                           GnomeShellWorkspace::kExtensionUuid +
                           "` (a newly installed extension is seen at the next login)");
            });
    });
    return chosen;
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
                                            std::make_shared<netif::RtnetlinkPathMonitor>());
        })
        .inObjectScope(di::ObjectScope::container);
    // The platform layers are process-wide, so the browser observer follows the same
    // activations, inputs and locks.
    container
        .registerService<IObserverApplications>([](di::Resolver&) {
            return ObserverApplications::make(session().workspace, session().inputMonitor,
                                              DBusScreenLockNotifier::shared(), SystemClock::shared());
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IObserverBrowsers>([](di::Resolver&) {
            return ObserverBrowsers::make(session().workspace, session().inputMonitor,
                                          DBusScreenLockNotifier::shared(), SystemClock::shared(),
                                          BrowserEnvironment::system());
        })
        .inObjectScope(di::ObjectScope::container);
}
