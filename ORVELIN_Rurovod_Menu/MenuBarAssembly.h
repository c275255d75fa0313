/*
 * Declares the assembly that registers the menu bar.
 */
#pragma once

#include "platform/di/Container.h"

class MenuBarAssembly : public di::Assembly {
public:
    void assemble(di::Container& container) override;
};
