#pragma once

#include <string>

#include "core/IConfigGroup.h"

// Reads one Boolean of the companion application's config_share.plist per call, so a
// change it writes is seen by the next call.
class ConfigGroup : public IConfigGroup {
public:
    ConfigGroup() = default;
    explicit ConfigGroup(std::string path) : path_(std::move(path)) {}

    bool value(ConfigGroupKey key) override;

private:
    std::string path_;
};
