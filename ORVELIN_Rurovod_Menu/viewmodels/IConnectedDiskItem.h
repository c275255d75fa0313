#pragma once

#include <QUuid>
#include <string>

// One connected disk as its details row draws it.
class IConnectedDiskItem {
public:
    virtual ~IConnectedDiskItem() = default;
    virtual QUuid id() const = 0;
    virtual std::string name() const = 0;
    virtual std::string size() const = 0;
    virtual std::string usageSize() const = 0;
    virtual std::string availableSize() const = 0;
    // used / total * 100, unrounded and unclamped (nan or inf for a total of 0): the
    // progress bar keeps itself within its bounds.
    virtual double usagePercentage() const = 0;
};
