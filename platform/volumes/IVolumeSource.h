#pragma once

#include <optional>
#include <vector>

#include "platform/volumes/VolumeRecord.h"

namespace volumes {

class IVolumeSource {
public:
    virtual ~IVolumeSource() = default;
    // The mounted visible volumes in a stable order, or nullopt when there is no list.
    virtual std::optional<std::vector<VolumeRecord>> mountedVolumes() = 0;
};

}  // namespace volumes
