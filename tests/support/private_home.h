#pragma once
// Points the process's home at a folder of the test's own: HOME and the XDG
// data, config, state and cache folders, so logs and settings written by
// what the test runs stay out of the real home.

#include <cstdlib>
#include <filesystem>

namespace Norvo::Test {

// HOME at `home` (created when missing), the XDG folders at their usual
// places below it.
inline void useHome(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
}

} // namespace Norvo::Test
