/*
 * Registers the file categorization as one instance per container, built by its factory and then
 * kept by the container.
 */
#include "CategorizationAssembly.h"

#include "sampling/OVSpotlightFileCategorization.h"

void CategorizationAssembly::assemble(di::Container& container) {
    // Runs nothing until asked.
    container
        .registerService<IFileCategorization>(
            [](di::Resolver&) { return std::make_shared<OVSpotlightFileCategorization>(); })
        .inObjectScope(di::ObjectScope::container);
}
