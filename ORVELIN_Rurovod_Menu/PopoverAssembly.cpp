/*
 * Registers the popover as one instance per container, built without dependencies.
 */
#include "PopoverAssembly.h"

#include "core/Popover.h"

void PopoverAssembly::assemble(di::Container& container) {
    container.registerService<IPopover>([](di::Resolver&) { return std::make_shared<Popover>(); })
        .inObjectScope(di::ObjectScope::container);
}
