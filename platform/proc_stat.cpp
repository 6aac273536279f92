#include "proc_stat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace Norvo::Platform::Detail {
namespace {

// A path of mountinfo's, whose blanks and backslashes are written as octal
// escapes ("\040").
std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool readProcFile(const std::string& path, std::string& text)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    constexpr std::size_t kChunk = 4096;
    ssize_t n;
    for (;;) {
        const std::size_t had = text.size();
        text.resize(had + kChunk);
        do {
            n = ::read(fd, text.data() + had, kChunk);
        } while (n < 0 && errno == EINTR);
        text.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n <= 0)
            break;
    }
    const int error = errno;
    ::close(fd);
    if (n < 0 || text.empty()) {
        // A live process's files are never empty: one that ended while its
        // file was open reads as nothing.
        errno = n < 0 ? error : ESRCH;
        return false;
    }
    return true;
}

std::chrono::nanoseconds clockTick()
{
    static const long ticksPerSecond = std::max(::sysconf(_SC_CLK_TCK), 1L);
    return std::chrono::nanoseconds(1000000000LL / ticksPerSecond);
}

std::optional<StatLine> readStatLine(const std::string& path)
{
    std::string text;
    if (!readProcFile(path, text))
        return std::nullopt;
    const char* line = text.c_str();
    // The state letter follows the command name, which is in parentheses and
    // may itself contain blanks and parentheses; the minor and major faults
    // are the 8th and 10th fields after the state, the user and system
    // times the 12th and 13th.
    const char* close = std::strrchr(line, ')');
    if (!close || close[1] != ' ') {
        errno = 0;
        return std::nullopt;
    }
    StatLine stat;
    unsigned long long minor = 0, faults = 0, user = 0, system = 0;
    if (std::sscanf(close + 2, "%c %*d %*d %*d %*d %*d %*u %llu %*u %llu %*u %llu %llu", &stat.state, &minor, &faults,
                    &user, &system) < 1) {
        errno = 0;
        return std::nullopt;
    }
    stat.faults = faults;
    stat.minorFaults = minor;
    stat.processorTime = static_cast<int64_t>(user + system) * clockTick();
    return stat;
}

std::optional<std::vector<MountLine>> readMountInfo(const std::string& path)
{
    std::string text;
    if (!readProcFile(path, text))
        return std::nullopt;
    std::vector<MountLine> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        // The optional fields end with a lone "-".
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 3 >= f.size())
            continue;
        MountLine mount;
        mount.id = std::strtoull(f[0].c_str(), nullptr, 10);
        mount.root = unescaped(f[3]);
        mount.at = unescaped(f[4]);
        mount.type = f[dash + 1];
        mount.superOptions = f[dash + 3];
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

} // namespace Norvo::Platform::Detail
