#pragma once

#include <cstdint>
#include <memory>

#include "core/DateFormat.h"

class INetTrafficInfo {
public:
    virtual ~INetTrafficInfo() = default;
    // 64-bit: Linux counts past 4 GiB, and a 32-bit total would wrap to a wrong figure.
    virtual std::uint64_t receivedBytes() const = 0;
    virtual std::uint64_t sentBytes() const = 0;
};

// Either the bytes moved in one 3-second period, or an interface's running totals.
class OVNetTrafficInfo : public INetTrafficInfo {
public:
    OVNetTrafficInfo(Date date, std::uint64_t receivedBytes, std::uint64_t sentBytes)
        : date_(date), receivedBytes_(receivedBytes), sentBytes_(sentBytes) {}
    Date date() const { return date_; }
    std::uint64_t receivedBytes() const override { return receivedBytes_; }
    std::uint64_t sentBytes() const override { return sentBytes_; }

private:
    Date date_;
    std::uint64_t receivedBytes_, sentBytes_;
};

using NetTrafficInfoPtr = std::shared_ptr<const INetTrafficInfo>;
