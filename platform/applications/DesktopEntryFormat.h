#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values of a desktop entry as the freedesktop.org desktop-entry rules read them.
namespace desktopentry {

// A value of type string: \s, \n, \t, \r and \\ stand for their characters; any other
// backslash is left as it is, for the Exec quoting read after it.
std::string unescaped(std::string_view value);

// The arguments of an Exec value (already unescaped): words apart by blanks, a double-quoted
// word taken whole with \", \`, \$ and \\ inside it, and the field codes (%f, %U, %i...)
// left out, %% standing for %. None when a quote is left open.
std::optional<std::vector<std::string>> execArguments(std::string_view exec);

// The program the arguments start: the first, past an "env" and its VAR=value words.
std::string programOf(const std::vector<std::string>& arguments);

// Whether a TryExec value names an executable file: a path as it is, a name on $PATH.
bool isInstalled(const std::string& tryExec);

}  // namespace desktopentry
