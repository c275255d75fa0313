#pragma once

#include "viewmodels/IConnectedDevicePreviewItem.h"

// Built fresh for every refresh: a new id each time, so a list never keeps a row's identity.
class ConnectedDevicePreviewItem : public IConnectedDevicePreviewItem {
public:
    ConnectedDevicePreviewItem(QUuid id, std::string name, std::string availiableCapacity)
        : id_(id), name_(std::move(name)), availiableCapacity_(std::move(availiableCapacity)) {}
    QUuid id() const override { return id_; }
    std::string name() const override { return name_; }
    std::string availiableCapacity() const override { return availiableCapacity_; }

private:
    QUuid id_;
    std::string name_;
    std::string availiableCapacity_;
};
