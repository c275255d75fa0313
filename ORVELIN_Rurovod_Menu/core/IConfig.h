/*
 * Interface for getting and setting the stored disk-usage data as raw bytes.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

using Data = std::vector<std::uint8_t>;

class IConfig {
public:
    virtual ~IConfig() = default;
    virtual std::optional<Data> getDiskUsage() = 0;
    virtual void setDiskUsage(const Data& data) = 0;
};
