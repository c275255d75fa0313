/*
 * Registers the coordinator under the name "AppCoordinator" as one instance per container. It is
 * built from the menu bar and popover it resolves, and the program stops with a fatal error if
 * either is missing.
 */
#include "AppCoordinatorAssembly.h"

#include "core/AppCoordinator.h"
#include "core/FatalError.h"

void AppCoordinatorAssembly::assemble(di::Container& container) {
    container
        .registerService<ICoordinator>(
            [](di::Resolver& resolver) {
                auto menuBar = resolver.resolve<IMenuBar>();
                auto popover = resolver.resolve<IPopover>();
                if (!menuBar || !popover) fatalError("Couldn't resolve object");
                return AppCoordinator::make(std::move(menuBar), std::move(popover));
            },
            "AppCoordinator")
        .inObjectScope(di::ObjectScope::container);
}
