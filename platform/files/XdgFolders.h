#pragma once

#include <optional>
#include <string>
#include <vector>

// The XDG base folders, as the base-directory rules give them: a variable that is unset,
// empty or not an absolute path counts as unset, and the fallback below the home is used.
namespace xdg {

// $XDG_DATA_HOME, else ~/.local/share; empty without any home.
std::string dataHome();
// The absolute folders of $XDG_DATA_DIRS in their order, else /usr/local/share and
// /usr/share.
std::vector<std::string> dataDirs();
// $XDG_RUNTIME_DIR; none when it is not set to an absolute path.
std::optional<std::string> runtimeDir();

}  // namespace xdg
