/*
 * Registers the configuration and the configuration group as one instance each per container. The
 * concurrent timer is transient, so each resolve yields a new timer rather than a shared one.
 */
#include "GeneralAssembly.h"

#include "core/Config.h"
#include "core/ConfigGroup.h"
#include "core/TimerConcurrent.h"

void GeneralAssembly::assemble(di::Container& container) {
    container.registerService<IConfig>([](di::Resolver&) { return std::make_shared<Config>(); })
        .inObjectScope(di::ObjectScope::container);
    container.registerService<IConfigGroup>([](di::Resolver&) { return std::make_shared<ConfigGroup>(); })
        .inObjectScope(di::ObjectScope::container);
    // Every sampler gets a timer, and so a queue, of its own.
    container.registerService<ITimerConcurrent>([](di::Resolver&) { return std::make_shared<TimerConcurrent>(); })
        .inObjectScope(di::ObjectScope::transient);
}
