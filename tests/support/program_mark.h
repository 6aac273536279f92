#pragma once
// The mark in the name of everything a test program makes outside itself
// (its temporary folders, its control groups, the files it leaves for its
// children): its pid and the time it started, in clock ticks since boot,
// which no other program holds, not even a later one that takes its pid.
// Its guard removes what carries the mark once the program has ended
// (tests/support/ends_with_the_program.cpp). A child the program forks
// keeps the program's mark.

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Norvo::Test {

// The mark of the process `pid` ("self" for this one), "" once it has gone.
inline std::string markOf(const std::string& pid)
{
    char stat[1024];
    const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0)
        return {};
    stat[n] = '\0';
    // "pid (name) state ..." with the start time the 22nd field; the name
    // may hold blanks and parentheses, so the fields are counted from the
    // last parenthesis (the 2nd field's end).
    const char* field = std::strrchr(stat, ')');
    for (int number = 2; field && number < 22; ++number)
        field = std::strchr(field + 1, ' ');
    if (!field)
        return {};
    return std::to_string(std::atol(stat)) + "-" + std::to_string(std::strtoull(field + 1, nullptr, 10));
}

inline const std::string& programMark()
{
    static const std::string mark = [] {
        const std::string read = markOf("self");
        return read.empty() ? std::to_string(::getpid()) + "-0" : read;
    }();
    return mark;
}

} // namespace Norvo::Test
