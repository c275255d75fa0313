#pragma once

#include <string>

#include "core/IConfig.h"

// The program's own settings file, config.plist in the data folder; read anew on
// every call.
class Config : public IConfig {
public:
    Config() = default;
    // For tests: a settings file at another location.
    explicit Config(std::string path) : path_(std::move(path)) {}

    std::optional<Data> getDiskUsage() override;
    void setDiskUsage(const Data& data) override;

private:
    std::string location() const;
    std::string path_;
};
