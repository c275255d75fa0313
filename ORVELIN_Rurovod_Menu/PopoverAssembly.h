/*
 * Declares the assembly that registers the popover.
 */
#pragma once

#include "platform/di/Container.h"

class PopoverAssembly : public di::Assembly {
public:
    void assemble(di::Container& container) override;
};
