/*
 * Appends one time-stamped line per mark to the file named by LINECAST_STAGE_TRACE; an unset or
 * empty variable makes every mark return at once. Each mark opens, appends to and closes the file,
 * so no descriptor stays open between marks.
 */
#include "stage_trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Norvo::VRPC {
namespace {

const std::string& tracePath()
{
    // The variable is read on the first mark only; a later change is not seen.
    static const std::string path = [] {
        const char* value = std::getenv("LINECAST_STAGE_TRACE");
        return std::string(value ? value : "");
    }();
    return path;
}

} // namespace

void stageMark(const char* name)
{
    const std::string& path = tracePath();
    if (path.empty())
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[160];
    const int length = std::snprintf(line, sizeof line, "%lld %d %s\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                                     static_cast<int>(::getpid()), name);
    // One appending write per line keeps the lines of both processes whole.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A file that cannot be opened drops the mark without a word.
    if (fd < 0)
        return;
    // snprintf returns the untruncated length, so an over-long name is cut to the 159 bytes that
    // fit, and that line loses its newline.
    const ssize_t written = ::write(fd, line, static_cast<std::size_t>(std::min<int>(length, sizeof line - 1)));
    (void)written;
    ::close(fd);
}

} // namespace Norvo::VRPC
