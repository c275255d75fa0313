#pragma once

#include <string>

// The interface that is measured. On a Mac it is one of eight fixed names; here it is
// the kernel's interface name as the path monitor reports it, and the kinds that are
// never measured (loopback, tunnels, veth) are left out by the monitor.
class NetworkInterface {
public:
    NetworkInterface() = default;
    explicit NetworkInterface(std::string name) : name_(std::move(name)) {}
    const std::string& rawValue() const { return name_; }
    bool operator==(const NetworkInterface&) const = default;

private:
    std::string name_;
};
