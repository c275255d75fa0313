#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "core/FatalError.h"
#include "platform/di/Container.h"

// The one shared holder of the container and of the assembler that filled it.
class DIContainer {
public:
    static DIContainer& shared();

    di::Container& container() { return container_; }
    void registerAssemblies();

    // The registered instance; a missing registration stops the program.
    template <class T>
    std::shared_ptr<T> resolve(const std::string& name = {}) {
        auto instance = container_.resolve<T>(name);
        if (!instance) fatalError(notFoundMessage(name));
        return instance;
    }

    static std::string notFoundMessage(const std::string& name);

private:
    DIContainer() = default;
    di::Container container_;
    std::unique_ptr<di::Assembler> assembler_;
};
