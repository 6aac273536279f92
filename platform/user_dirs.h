#pragma once
// The user's home and the XDG base directories. Never a relative path: a
// home that is unset, empty or relative falls back to the password database.

#include <string>

namespace Norvo::Platform {

// HOME when it is an absolute path, else the home of the user's password
// entry when that is absolute, else "/nonexistent".
std::string homeDirectory();
std::string homeDirectoryFrom(const char* homeVariable, const std::string& passwdHome);
// The home directory of the effective user's password entry, or "".
std::string passwdHomeDirectory();

enum class XdgBase { Data, Config, State };

// $XDG_DATA_HOME, $XDG_CONFIG_HOME or $XDG_STATE_HOME when absolute, else
// their defaults below `home`: ".local/share", ".config", ".local/state".
std::string xdgBaseDirectory(XdgBase base, const std::string& home);
std::string xdgBaseDirectoryFrom(XdgBase base, const char* variable, const std::string& home);

} // namespace Norvo::Platform
