#pragma once

#include <vector>

#include "viewmodels/ConnectedDiskItem.h"
#include "viewmodels/ObservableObject.h"

// What the connected-devices details card sees: one row item per connected disk.
class IMonitoringConnectedDevicesDetailsViewModel : public ObservableObject {
public:
    using ITEM = ConnectedDiskItem;
    virtual std::vector<ITEM> connectedDisks() const = 0;
};
