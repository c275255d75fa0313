#pragma once

#include <string>
#include <vector>

#include "viewmodels/ConnectedDevicePreviewItem.h"
#include "viewmodels/ObservableObject.h"

// What the connected-devices card sees: one item per connected disk and the card's state.
class IMonitoringConnectedDevicesViewModel : public ObservableObject {
public:
    using ITEM = ConnectedDevicePreviewItem;
    virtual std::vector<ITEM> connectedDevices() const = 0;
    virtual bool isHover() const = 0;
    virtual void setIsHover(bool value) = 0;
    virtual bool isShowDetails() const = 0;
    virtual void setIsShowDetails(bool value) = 0;
    // Flips isShowDetails: one change, one announcement.
    virtual void toggleShowDetails() = 0;
};
