/*
 * Registers the menu bar as one instance per container, built without dependencies.
 */
#include "MenuBarAssembly.h"

#include "core/MenuBar.h"

void MenuBarAssembly::assemble(di::Container& container) {
    container.registerService<IMenuBar>([](di::Resolver&) { return std::make_shared<MenuBar>(); })
        .inObjectScope(di::ObjectScope::container);
}
