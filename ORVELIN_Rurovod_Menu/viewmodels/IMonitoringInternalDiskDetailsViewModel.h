#pragma once

#include <string>

#include "viewmodels/ObservableObject.h"

// What the internal-disk details card sees: used and available space, and the disk's name.
class IMonitoringInternalDiskDetailsViewModel : public ObservableObject {
public:
    virtual std::string usedSpaceFormatted() const = 0;
    virtual std::string avaliableSpaceFormatted() const = 0;
    virtual std::string diskName() const = 0;
};
