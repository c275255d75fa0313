/*
 * Declares the assembly that registers the named coordinator.
 */
#pragma once

#include "platform/di/Container.h"

class AppCoordinatorAssembly : public di::Assembly {
public:
    void assemble(di::Container& container) override;
};
