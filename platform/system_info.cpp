/*
 * Gathers facts about the system from Linux text files and system calls: /proc/self/exe,
 * os-release and /proc/cpuinfo, with uname and sysconf as sources or fallbacks. The parsers
 * cpuInfoField and osReleasePrettyName take file contents as strings and read nothing themselves.
 * The wrappers read a file and pass its text in. A missing file gives empty text rather than an
 * error.
 */
#include "system_info.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace Norvo::Platform {
namespace {

std::string readFile(const char* path)
{
    // A stream that did not open yields no characters, so a missing or unreadable file gives ""
    // and the stream's error state is ignored.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(const std::string& s)
{
    // Spaces, tabs and line ends are stripped from both ends; a string made only of those gives
    // "".
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    // For "  ab \n", first is 2 and last is 3, so substr(2, 2) gives "ab".
    return s.substr(first, last - first + 1);
}

} // namespace

std::string executablePath()
{
    char buf[PATH_MAX];
    // realpath follows the /proc link to an absolute path; when that fails, for example without
    // /proc, the result is "".
    return ::realpath("/proc/self/exe", buf) ? std::string(buf) : std::string();
}

std::string cpuInfoField(const std::string& cpuinfo, const std::string& key)
{
    std::istringstream lines(cpuinfo);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        // The key is trimmed before comparing because cpuinfo pads names with tabs, so "model
        // name\t: X" matches "model name" and gives "X". Lines without a colon, such as blank
        // separators, are skipped, and the first match, that of the first processor, wins.
        if (colon != std::string::npos && trimmed(line.substr(0, colon)) == key)
            return trimmed(line.substr(colon + 1));
    }
    return {};
}

std::string osReleasePrettyName(const std::string& osRelease)
{
    std::istringstream lines(osRelease);
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(lines, line)) {
        // Only a line that starts exactly with the key counts; leading spaces do not match.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = trimmed(line.substr(key.size()));
        // Quotes are removed only when the same kind opens and closes the value, so "\"Debian\""
        // gives Debian while a lone quote stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string osPrettyName()
{
    // /etc/os-release is tried first; a file that is missing, or has no PRETTY_NAME or an empty
    // one, falls through to the next.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        const std::string name = osReleasePrettyName(readFile(path));
        if (!name.empty())
            return name;
    }
    struct utsname u{};
    if (::uname(&u) == 0)
        return std::string(u.sysname) + " " + u.release;
    return "Linux";
}

// Each call reads /proc/cpuinfo again; nothing is cached.
std::string cpuBrand() { return cpuInfoField(readFile("/proc/cpuinfo"), "model name"); }

std::string cpuFeatures() { return cpuInfoField(readFile("/proc/cpuinfo"), "flags"); }

MachineFacts machineFacts()
{
    MachineFacts f;
    struct utsname u{};
    if (::uname(&u) == 0) {
        f.kernelName = u.sysname;
        f.kernelRelease = u.release;
        f.machine = u.machine;
    }
    // sysconf gives -1 when it cannot tell, and that value is stored as it is.
    f.processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // memoryBytes stays 0 unless both values are known. The product is formed in 64 bits: 1048576
    // pages of 4096 bytes gives 4294967296.
    if (pages > 0 && pageSize > 0)
        f.memoryBytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    return f;
}

} // namespace Norvo::Platform
