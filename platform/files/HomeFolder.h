#pragma once

#include <string>

namespace files {

// The user's home, as bytes: $HOME when set, else the user's entry in the password
// database (a service started without HOME); empty when neither names a folder, so that
// no caller falls back to a folder other users share.
std::string homeFolder();

}  // namespace files
