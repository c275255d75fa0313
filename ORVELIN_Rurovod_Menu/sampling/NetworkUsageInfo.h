/*
 * A mutable record of one interface's byte counts, kept behind an interface so NetworkUsage can
 * create it with zeros and fill it in afterwards.
 */
#pragma once

#include <cstdint>

#include "sampling/NetworkInterface.h"

class INetworkUsageInfo {
public:
    virtual ~INetworkUsageInfo() = default;
    virtual const NetworkInterface& interface() const = 0;
    virtual std::uint64_t sentBytes() const = 0;
    virtual std::uint64_t receivedBytes() const = 0;
    virtual void setSentBytes(std::uint64_t bytes) = 0;
    virtual void setReceivedBytes(std::uint64_t bytes) = 0;
};

// One requested interface's counters (64-bit: the kernel's counters do not wrap at 4 GiB).
class NetworkUsageInfo : public INetworkUsageInfo {
public:
    // Both counters start at 0, which is also what callers see for an interface the kernel does
    // not list.
    explicit NetworkUsageInfo(NetworkInterface interface) : interface_(std::move(interface)) {}
    const NetworkInterface& interface() const override { return interface_; }
    std::uint64_t sentBytes() const override { return sentBytes_; }
    std::uint64_t receivedBytes() const override { return receivedBytes_; }
    // The setters replace the stored value; they do not add to it.
    void setSentBytes(std::uint64_t bytes) override { sentBytes_ = bytes; }
    void setReceivedBytes(std::uint64_t bytes) override { receivedBytes_ = bytes; }

private:
    NetworkInterface interface_;
    std::uint64_t sentBytes_ = 0;
    std::uint64_t receivedBytes_ = 0;
};
