#pragma once

#include <string>
#include <vector>

#include "viewmodels/ObservableObject.h"

// "0.0 %" for an empty list, else the last value with two decimals and " %".
std::string formattedLastPercent(const std::vector<double>& values);

// What the CPU load charts see: the user and system load histories (percent, oldest
// first) and the texts of their latest values.
class ICPULoadGraphViewModel : public ObservableObject {
public:
    virtual std::vector<double> systemLoadPercentHistory() const = 0;
    virtual std::vector<double> userLoadPercentHistory() const = 0;
    // Computed on every read.
    std::string systemLoadPercentFormatted() const { return formattedLastPercent(systemLoadPercentHistory()); }
    std::string userLoadPercentFormatted() const { return formattedLastPercent(userLoadPercentHistory()); }
};
