/*
 * Declares the assembly for the two usage-statistics repositories.
 */
#pragma once

#include "platform/di/Container.h"

class RepositoryAssembly : public di::Assembly {
public:
    void assemble(di::Container& container) override;
};
