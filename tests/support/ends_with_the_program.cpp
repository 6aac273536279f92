// Every process a test program starts ends with it, whether the program
// passed, failed, ended at once (quick_exit) or was killed. A peer, probe or
// busy loop left running would hold the output pipe of whatever runs the
// tests, so that it waits for them, and would load the machine for every
// test after.
//
// Linked into each test program, this runs before main: the program leads a
// process group of its own, which every process it starts joins, and a guard
// outside the group waits for the program to end and then kills what is
// left of the group. The guard is no child of the program (nothing the
// tests reap), holds none of its descendants' files open, and ends once the
// group is empty.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The parent and process group of a live process `pid`, from the fourth and
// fifth fields of its stat ("pid (name) state ppid pgrp ..."; the name may
// hold any character, so the fields are found from the last ')'). False
// once gone or ended (a zombie, which its new parent may never reap).
bool parentAndGroup(pid_t pid, pid_t& parent, pid_t& group)
{
    char path[64];
    char text[1024];
    const int length = std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    if (length <= 0)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    text[n] = '\0';
    const char* end = nullptr;
    for (const char* c = text; *c; ++c)
        if (*c == ')')
            end = c;
    int ppid = 0, pgrp = 0;
    char state = 0;
    if (!end || std::sscanf(end + 1, " %c %d %d", &state, &ppid, &pgrp) != 3 || state == 'Z' || state == 'X')
        return false;
    parent = ppid;
    group = pgrp;
    return true;
}

// Kills every process of `group` but the guard and, where the program led
// the group before it started (a shell's job, a pipeline's first command),
// the processes the program's parent started beside it. True when one was
// left to kill.
bool killTheRest(pid_t group, pid_t programsParent, bool groupWasGiven)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    const pid_t guard = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || pid <= 0 || pid == guard)
            continue;
        pid_t parent = 0, itsGroup = 0;
        if (!parentAndGroup(static_cast<pid_t>(pid), parent, itsGroup) || itsGroup != group)
            continue;
        if (groupWasGiven && parent == programsParent)
            continue;
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        found = true;
    }
    ::closedir(proc);
    return found;
}

void closeEverythingBut(int kept)
{
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd)
        if (devNull >= 0)
            ::dup2(devNull, fd);
    if (::syscall(SYS_close_range, 3u, static_cast<unsigned>(kept - 1), 0u) != 0 ||
        ::syscall(SYS_close_range, static_cast<unsigned>(kept + 1), UINT_MAX, 0u) != 0) {
        for (int fd = 3; fd < 65536; ++fd)
            if (fd != kept)
                ::close(fd);
    }
}

// The guard's life: waits for the program (`programFd`, a pidfd) to end,
// then kills the rest of its group until none is left, trying for a few
// seconds at most (a process that forks as it is killed leaves a child
// behind once).
[[noreturn]] void guard(pid_t program, int programFd, pid_t programsParent, bool groupWasGiven)
{
    ::setpgid(0, 0); // out of the group it kills
    ::prctl(PR_SET_NAME, "test guard");
    closeEverythingBut(programFd);
    pollfd ended{programFd, POLLIN, 0};
    while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    for (int pass = 0; pass < 300 && killTheRest(program, programsParent, groupWasGiven); ++pass)
        ::usleep(10 * 1000);
    ::_exit(0);
}

const bool started = [] {
    const pid_t program = ::getpid();
    const pid_t parent = ::getppid();
    const bool groupWasGiven = ::getpgrp() == program;
    if (!groupWasGiven && ::setpgid(0, 0) != 0)
        return false;
    const int programFd = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
    if (programFd < 0)
        return false; // a kernel without pidfds: no guard
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() == 0)
            guard(program, programFd, parent, groupWasGiven);
        ::_exit(0);
    }
    ::close(programFd);
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    return child > 0;
}();

} // namespace
