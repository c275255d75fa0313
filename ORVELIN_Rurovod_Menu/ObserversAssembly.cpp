#include "ObserversAssembly.h"

#include "core/FatalError.h"
#include "core/TimerConcurrent.h"
#include "platform/procfs/CpuTicks.h"
#include "platform/procfs/MemoryStatistics.h"
#include "sampling/ObserverCPU.h"
#include "sampling/ObserverRAM.h"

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
}
