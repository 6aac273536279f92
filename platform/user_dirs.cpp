/*
 * Works out the home directory and the XDG base directories, falling back to the password database
 * for home. The ...From functions take the variable's value as an argument and read nothing
 * themselves; homeDirectory and xdgBaseDirectory read the environment and pass the value in.
 */
#include "user_dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Norvo::Platform {
namespace {

// Null and empty strings count as not absolute, so an unset or empty variable falls back.
bool absolute(const char* path) { return path && path[0] == '/'; }

} // namespace

std::string passwdHomeDirectory()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf reports no fixed limit it returns -1, and 16384 bytes are used instead.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, no entry for this user, or an entry without a home all give "".
    if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string homeDirectoryFrom(const char* homeVariable, const std::string& passwdHome)
{
    if (absolute(homeVariable))
        return homeVariable;
    if (absolute(passwdHome.c_str()))
        return passwdHome;
    return "/nonexistent";
}

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    // The password database is read only when HOME is not absolute.
    return homeDirectoryFrom(home, absolute(home) ? std::string() : passwdHomeDirectory());
}

std::string xdgBaseDirectoryFrom(XdgBase base, const char* variable, const std::string& home)
{
    if (absolute(variable))
        return variable;
    // With Config and home "/home/u" the result is "/home/u/.config". Home "/" gives "/.config"
    // without a doubled slash, and an empty home also gives "/.config".
    const char* tail = base == XdgBase::Data     ? ".local/share"
                       : base == XdgBase::Config ? ".config"
                                                 : ".local/state";
    return home.empty() || home.back() != '/' ? home + "/" + tail : home + tail;
}

std::string xdgBaseDirectory(XdgBase base, const std::string& home)
{
    const char* name = base == XdgBase::Data     ? "XDG_DATA_HOME"
                       : base == XdgBase::Config ? "XDG_CONFIG_HOME"
                                                 : "XDG_STATE_HOME";
    return xdgBaseDirectoryFrom(base, std::getenv(name), home);
}

} // namespace Norvo::Platform
