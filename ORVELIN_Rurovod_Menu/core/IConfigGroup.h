/*
 * Interface that reads one Boolean of the companion's shared settings by key.
 */
#pragma once

#include "core/ConfigGroupKey.h"

class IConfigGroup {
public:
    virtual ~IConfigGroup() = default;
    virtual bool value(ConfigGroupKey key) = 0;
};
