/*
 * Declares the assembly for configuration and timer services.
 */
#pragma once

#include "platform/di/Container.h"

class GeneralAssembly : public di::Assembly {
public:
    void assemble(di::Container& container) override;
};
