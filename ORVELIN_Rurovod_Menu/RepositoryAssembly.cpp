/*
 * Registers the two SQLite usage repositories, one for applications and one for URLs, each made
 * once per container. Each repository is asked to create its table as it is built. An AppError
 * from that step is swallowed, so the repository is still returned and kept.
 */
#include "RepositoryAssembly.h"

#include "core/AppError.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "statistics/RepositorySQLiteUrlStatistics.h"

void RepositoryAssembly::assemble(di::Container& container) {
    // A database that does not open is no reason to stop: every save reports its own error.
    container
        .registerService<IRepositoryApplicationStatistics>([](di::Resolver&) {
            auto repository = std::make_shared<RepositorySQLiteApplicationStatistics>();
            try {
                // Only AppError is caught; any other exception type leaves the factory.
                repository->createTable();
            } catch (const AppError&) {
            }
            return repository;
        })
        .inObjectScope(di::ObjectScope::container);
    container
        .registerService<IRepositoryUrlStatistics>([](di::Resolver&) {
            auto repository = std::make_shared<RepositorySQLiteUrlStatistics>();
            try {
                repository->createTable();
            } catch (const AppError&) {
            }
            return repository;
        })
        .inObjectScope(di::ObjectScope::container);
}
