/*
 * Keeps the program's single container and fills it from seven assemblies, general services first
 * and the coordinator last. Each call to registerAssemblies replaces the assembler.
 * notFoundMessage supplies the text that DIContainer::resolve stops with.
 */
#include "DIContainer.h"

#include "AppCoordinatorAssembly.h"
#include "CategorizationAssembly.h"
#include "GeneralAssembly.h"
#include "MenuBarAssembly.h"
#include "ObserversAssembly.h"
#include "PopoverAssembly.h"
#include "RepositoryAssembly.h"

DIContainer& DIContainer::shared() {
    static DIContainer instance;  // thread-safe one-time initialisation
    return instance;
}

void DIContainer::registerAssemblies() {
    std::vector<std::unique_ptr<di::Assembly>> assemblies;
    assemblies.push_back(std::make_unique<GeneralAssembly>());
    assemblies.push_back(std::make_unique<ObserversAssembly>());
    assemblies.push_back(std::make_unique<CategorizationAssembly>());
    assemblies.push_back(std::make_unique<RepositoryAssembly>());
    assemblies.push_back(std::make_unique<MenuBarAssembly>());
    assemblies.push_back(std::make_unique<PopoverAssembly>());
    assemblies.push_back(std::make_unique<AppCoordinatorAssembly>());
    assembler_.reset();
    assembler_ = std::make_unique<di::Assembler>(std::move(assemblies), container_);
}

std::string DIContainer::notFoundMessage(const std::string& name) {
    // Only the coordinator's name gets its own message; any other name, the empty default
    // included, gets the general one.
    if (name == "AppCoordinator") return "Not found dependencies Optional<ICoordinator>";
    return "Not found dependencies";
}
