#pragma once

#include <string>

#include "viewmodels/ObservableObject.h"

// What the CPU card sees: the load text and the card's hover and details state.
class IMonitoringCPUViewModel : public ObservableObject {
public:
    virtual std::string loadPercentFormatted() const = 0;
    virtual bool isHover() const = 0;
    virtual void setIsHover(bool value) = 0;
    virtual bool isShowDetails() const = 0;
    virtual void setIsShowDetails(bool value) = 0;
    // Flips isShowDetails: one change, one announcement.
    virtual void toggleShowDetails() = 0;
};
