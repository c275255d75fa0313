/*
 * Declares the assembly that registers file categorization.
 */
#pragma once

#include "platform/di/Container.h"

class CategorizationAssembly : public di::Assembly {
public:
    void assemble(di::Container& container) override;
};
