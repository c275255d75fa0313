#pragma once

#include <string>

#include "viewmodels/ObservableObject.h"
#include "viewmodels/RamLoadItem.h"

// What the memory doughnut sees: its segment values and the centre and legend texts.
class IRAMLoadGraphViewModel : public ObservableObject {
public:
    using ITEM = RamLoadItem;
    // A new item (new id) for every sample.
    virtual ITEM ramLoadItem() const = 0;
    // "%.2f" of the total, no unit.
    virtual std::string totalMemory() const = 0;
    virtual std::string appMemoryGbFormatted() const = 0;
    virtual std::string reservedMemoryGbFormatted() const = 0;
    virtual std::string compressedMemoryGbFormatted() const = 0;
};
