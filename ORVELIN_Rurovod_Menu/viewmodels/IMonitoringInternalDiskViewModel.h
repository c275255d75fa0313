#pragma once

#include <string>

#include "viewmodels/ObservableObject.h"

// What the internal-disk card sees: the disk's free space and name, and the card's state.
class IMonitoringInternalDiskViewModel : public ObservableObject {
public:
    virtual std::string freeSpaceFormatted() const = 0;
    virtual bool isHover() const = 0;
    virtual void setIsHover(bool value) = 0;
    virtual bool isShowDetails() const = 0;
    virtual void setIsShowDetails(bool value) = 0;
    // Not announced by itself: it changes together with freeSpaceFormatted.
    virtual std::string diskName() const = 0;
    // Flips isShowDetails: one change, one announcement.
    virtual void toggleShowDetails() = 0;
};
