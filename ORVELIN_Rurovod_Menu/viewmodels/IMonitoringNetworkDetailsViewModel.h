#pragma once

#include <string>
#include <vector>

#include "viewmodels/ObservableObject.h"

// What the network details card sees: the speeds, the histories of its two line charts
// (MiB per 3-second sample, oldest first) and the interface's running totals.
class IMonitoringNetworkDetailsViewModel : public ObservableObject {
public:
    virtual std::string downloadSpeedFormatted() const = 0;
    virtual std::string uploadSpeedFormatted() const = 0;
    virtual std::vector<double> downloadSpeedHistory() const = 0;
    virtual std::vector<double> uploadSpeedHistory() const = 0;
    virtual std::string totalDownloadDataFormatted() const = 0;
    virtual std::string totalUploadDataFormatted() const = 0;
};
