#pragma once

#include <string>

#include "viewmodels/ObservableObject.h"

// What the network card sees: the two speeds and the card's state.
class IMonitoringNetworkViewModel : public ObservableObject {
public:
    virtual std::string downloadSpeedFormatted() const = 0;
    virtual std::string uploadSpeedFormatted() const = 0;
    virtual bool isHover() const = 0;
    virtual void setIsHover(bool value) = 0;
    virtual bool isShowDetails() const = 0;
    virtual void setIsShowDetails(bool value) = 0;
    // Flips isShowDetails: one change, one announcement.
    virtual void toggleShowDetails() = 0;
};
