#pragma once

#include <QUuid>

// The memory doughnut's values, in GiB. Compared field by field, id first.
class IRAMLoadItem {
public:
    virtual ~IRAMLoadItem() = default;
    virtual QUuid id() const = 0;
    virtual double appMemoryGb() const = 0;
    // Whatever total - used gives; negative when used exceeds total.
    virtual double avaliableGb() const = 0;
    virtual double compressedGb() const = 0;
    virtual double reservedGb() const = 0;
    virtual double totalGb() const = 0;
};
