#pragma once

#include <QUuid>
#include <string>

// One connected disk as the connected-devices card lists it.
class IConnectedDevicePreviewItem {
public:
    virtual ~IConnectedDevicePreviewItem() = default;
    virtual QUuid id() const = 0;
    virtual std::string name() const = 0;
    virtual std::string availiableCapacity() const = 0;
};
