/*
 * Declares the assembly for the samplers and usage observers.
 */
#pragma once

#include "platform/di/Container.h"

class ObserversAssembly : public di::Assembly {
public:
    void assemble(di::Container& container) override;
};
