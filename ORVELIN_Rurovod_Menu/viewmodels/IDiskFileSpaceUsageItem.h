#pragma once

#include <string>

#include "viewmodels/InternalDiskUsageType.h"

// One slice of the disk-usage doughnut as the panel reads it.
class IDiskFileSpaceUsageItem {
public:
    virtual ~IDiskFileSpaceUsageItem() = default;
    virtual std::string id() const = 0;
    virtual InternalDiskUsageType type() const = 0;
    virtual double size() const = 0;
    virtual std::string sizeFormatted() const = 0;
};
