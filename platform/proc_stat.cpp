#include "proc_stat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Norvo::Platform::Detail {

bool readSmallFile(const std::string& path, char* buffer, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t n;
    do {
        n = ::read(fd, buffer, size - 1);
    } while (n < 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    if (n <= 0) {
        // A live process's files are never empty: one that ended while its
        // file was open reads as nothing.
        errno = n < 0 ? error : ESRCH;
        return false;
    }
    buffer[n] = '\0';
    return true;
}

std::optional<StatLine> readStatLine(const std::string& path)
{
    char line[1024];
    if (!readSmallFile(path, line, sizeof line))
        return std::nullopt;
    // The state letter follows the command name, which is in parentheses and
    // may itself contain blanks and parentheses; the user and system times
    // are the 12th and 13th fields after the state.
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ') {
        errno = 0;
        return std::nullopt;
    }
    StatLine stat;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(close + 2, "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &stat.state, &user, &system) <
        1) {
        errno = 0;
        return std::nullopt;
    }
    static const long ticksPerSecond = std::max(::sysconf(_SC_CLK_TCK), 1L);
    stat.processorTime =
        std::chrono::nanoseconds((user + system) * 1000000000ULL / static_cast<unsigned long long>(ticksPerSecond));
    return stat;
}

} // namespace Norvo::Platform::Detail
