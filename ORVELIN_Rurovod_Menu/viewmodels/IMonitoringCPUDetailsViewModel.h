#pragma once

#include <string>

#include "viewmodels/ObservableObject.h"

// What the CPU details card sees: used and available percentages with two decimals.
class IMonitoringCPUDetailsViewModel : public ObservableObject {
public:
    virtual std::string totalUsedPercentFormatted() const = 0;
    virtual std::string totalAvaliablePercentFormatted() const = 0;
};
