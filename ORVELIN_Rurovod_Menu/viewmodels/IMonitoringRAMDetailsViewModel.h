#pragma once

#include <string>

#include "viewmodels/ObservableObject.h"

// What the memory details card sees: used and available memory as gigabyte texts.
class IMonitoringRAMDetailsViewModel : public ObservableObject {
public:
    virtual std::string usedMemoryFormatted() const = 0;
    // Negative (a minus sign) when used memory exceeds the total.
    virtual std::string avaliableMemoryFormatted() const = 0;
};
