/*
 * Holds one connected disk's details row as fixed values: the caller makes the texts and the
 * percentage, and the getters only return copies of them.
 */
#pragma once

#include "viewmodels/IConnectedDiskItem.h"

class ConnectedDiskItem : public IConnectedDiskItem {
public:
    ConnectedDiskItem(QUuid id, std::string name, std::string size, std::string usageSize, std::string availableSize,
                      double usagePercentage)
        : id_(id), name_(std::move(name)), size_(std::move(size)), usageSize_(std::move(usageSize)),
          availableSize_(std::move(availableSize)), usagePercentage_(usagePercentage) {}
    QUuid id() const override { return id_; }
    std::string name() const override { return name_; }
    std::string size() const override { return size_; }
    std::string usageSize() const override { return usageSize_; }
    std::string availableSize() const override { return availableSize_; }
    double usagePercentage() const override { return usagePercentage_; }

private:
    QUuid id_;
    /* Already formatted texts; the item never reformats them. */
    std::string name_, size_, usageSize_, availableSize_;
    double usagePercentage_;
};
