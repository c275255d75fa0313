#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace volumes {

// One mounted, visible volume with the values the volume sampler reads. A value the
// system could not tell is absent; error is set when the volume could not be asked.
struct VolumeRecord {
    std::string url;  // "file://" + mount point + "/"
    std::optional<std::string> name;
    std::optional<std::int64_t> availableCapacity;
    std::optional<std::int64_t> totalCapacity;
    std::optional<bool> isInternal;
    std::optional<std::string> identifier;
    std::optional<std::string> error;
};

}  // namespace volumes
