#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The application's resources: the folder "resources" next to the executable in the
// build tree, or the installed share folder found from the executable's folder
// (../share/...). ORVELIN_RESOURCES moves it.
namespace Resources {

std::string folder();
// The resource's path (name + "." + type), or nullopt when there is no such file.
std::optional<std::string> path(const std::string& name, const std::string& type);
// The resource's bytes, read as any outside file is (files::readRegularFile, links
// followed: an installed tree may be made of them); nullopt when missing or beyond the
// size of any resource.
std::optional<std::vector<std::uint8_t>> contents(const std::string& name, const std::string& type);

}  // namespace Resources
