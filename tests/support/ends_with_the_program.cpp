// Every process a test program starts ends with it, whether the program
// passed, failed, ended at once (quick_exit) or was killed, and so does what
// it made outside itself: its control groups and its mounts. A peer, probe or
// busy loop left running would hold the output pipe of whatever runs the
// tests, so that it waits for them, and would load the machine for every
// test after; a frozen group or a dead share's mount would stay for good.
//
// Linked into each test program, this runs before main, while the program
// still runs one thread:
//  - it forks a guard (through a child that ends at once, so that the guard
//    is nothing the tests reap), which leaves the caller's session and so
//    its process group: a signal to the group (Ctrl-C, a runner's cancel)
//    ends the program, which stays where its caller put it, and the guard
//    then cleans up. The guard holds /dev/null on 0-2 and a pidfd of the
//    program, nothing else (not the output pipe of the runner);
//  - the program moves into a control group of its own, a child of its
//    group in the unified hierarchy (linecast-program-<pid>), which every
//    process it starts joins, unless a test moves it to a group of its own
//    (ControlGroup, tests/support/control_group.h);
//  - the program enters a mount namespace of its own, whose mounts reach no
//    one else; the kernel drops it, and with it every mount a test made (a
//    share, a small folder, a bound file), once the last process in it has
//    ended.
// Once the program has ended, the guard kills what is left in its group and
// in the test's own groups (linecast-test-<pid>-<n> in any hierarchy), thaws
// those a test froze (a process frozen under the first version's freezer
// ends only once thawed), waits a bounded time for them to empty, removes
// them, and removes the files a test left behind: its temporary folders
// (linecast-test-<pid>-*), the slow disk's file and the stage marks' file.
//
// Without the privilege to make a control group, or without a unified
// hierarchy, the processes a test started are not ended by the guard: only
// by the objects of the test that own them, which a program that is killed
// or ends at once does not run. Without a mount namespace of its own (no
// privilege), a killed program's mounts stay.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the guard cleans up after, all found before the program starts.
struct Plan {
    pid_t program = 0;
    // The mount points of every control group hierarchy, the first
    // version's and the unified one.
    std::vector<std::string> hierarchies;
    // The program's own group in the unified hierarchy; empty when it could
    // not be made.
    std::string group;
    // Where a test leaves files: the temporary folder and the program's own.
    std::string tempFolder;
    std::string programFolder;
};

std::string readText(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

bool writeText(const std::string& path, const char* text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
    ::close(fd);
    return written;
}

std::vector<std::string> wordsOf(const std::string& text, char separator)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The hierarchies mounted at their root, from mountinfo ("id parent
// major:minor root mount-point options [optional fields] - type source
// super-options"), and which of them is the unified one.
void findHierarchies(std::vector<std::string>& all, std::string& unified)
{
    for (const std::string& line : wordsOf(readText("/proc/self/mountinfo"), '\n')) {
        const std::vector<std::string> f = wordsOf(line, ' ');
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 1 >= f.size() || f[3] != "/" || (f[dash + 1] != "cgroup" && f[dash + 1] != "cgroup2"))
            continue;
        all.push_back(f[4]);
        if (f[dash + 1] == "cgroup2" && unified.empty())
            unified = f[4];
    }
}

// The program's group in the unified hierarchy ("0::/path" in its cgroup
// file), as a folder under `unified`; empty when it lies outside what the
// mount shows.
std::string unifiedGroupOf(const std::string& unified)
{
    for (const std::string& line : wordsOf(readText("/proc/self/cgroup"), '\n'))
        if (line.compare(0, 3, "0::") == 0 && line.size() > 3 && line[3] == '/' &&
            line.find("/..") == std::string::npos)
            return unified + (line == "0::/" ? std::string() : line.substr(3));
    return {};
}

std::vector<std::string> entriesOf(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// The groups of the program `group` and of the test programs it started,
// which are in groups of their own under it, innermost first; their pids
// are added to `programs`.
void programGroupsUnder(const std::string& group, std::vector<std::string>& groups, std::vector<pid_t>& programs)
{
    for (const std::string& name : entriesOf(group, "linecast-program-")) {
        programGroupsUnder(group + "/" + name, groups, programs);
        programs.push_back(static_cast<pid_t>(std::atol(name.c_str() + std::strlen("linecast-program-"))));
    }
    groups.push_back(group);
}

// Kills every process the group at `path` lists, each through a pidfd
// opened while the group still lists it, so that no process that took the
// pid of one that ended meanwhile is touched.
void killListed(const std::string& path)
{
    for (const std::string& pid : wordsOf(readText(path + "/cgroup.procs"), '\n')) {
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, std::atoi(pid.c_str()), 0));
        if (fd < 0)
            continue;
        const std::string listed = "\n" + readText(path + "/cgroup.procs");
        if (listed.find("\n" + pid + "\n") != std::string::npos)
            ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
        ::close(fd);
    }
}

bool empty(const std::string& path)
{
    const std::string events = readText(path + "/cgroup.events");
    if (!events.empty())
        return events.find("populated 0") != std::string::npos;
    return readText(path + "/cgroup.procs").empty();
}

// Removes the folder or file at `path` and what it holds, without following
// links or entering another file system.
void removeAll(const char* path)
{
    ::nftw(
        path,
        [](const char* name, const struct stat*, int kind, FTW*) {
            if (kind == FTW_DP)
                ::rmdir(name);
            else
                ::unlink(name);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// Removes the files the program `program` left behind, unless made or
// changed after `ended` (by another program that took its pid since).
void removeLeftFiles(const Plan& plan, pid_t program, const timespec& ended)
{
    const std::string pid = std::to_string(program);
    std::vector<std::string> paths;
    for (const std::string& name : entriesOf(plan.tempFolder, "linecast-test-" + pid + "-"))
        paths.push_back(plan.tempFolder + "/" + name);
    for (const std::string& folder : {plan.tempFolder, plan.programFolder})
        paths.push_back(folder + "/linecast-slow-disk-" + pid);
    paths.push_back(plan.tempFolder + "/linecast-marks-" + pid);
    for (const std::string& path : paths) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) == 0 &&
            (st.st_ctim.tv_sec < ended.tv_sec ||
             (st.st_ctim.tv_sec == ended.tv_sec && st.st_ctim.tv_nsec <= ended.tv_nsec)))
            removeAll(path.c_str());
    }
}

// Ends what the program left: see the top of this file.
void cleanUp(const Plan& plan)
{
    std::vector<pid_t> programs{plan.program};
    std::vector<std::string> programGroups;
    if (!plan.group.empty() && ::access(plan.group.c_str(), F_OK) == 0)
        programGroupsUnder(plan.group, programGroups, programs);
    std::vector<std::string> testGroups;
    for (const pid_t program : programs)
        for (const std::string& hierarchy : plan.hierarchies)
            for (const std::string& name : entriesOf(hierarchy, "linecast-test-" + std::to_string(program) + "-"))
                testGroups.push_back(hierarchy + "/" + name);

    // Killed first and thawed after, so that a frozen process ends as it
    // thaws, and removed once empty; again until every group is gone (a
    // process that forks as it is killed, one still on its way out, a group
    // the kernel still holds busy), for 30 s at most. The program's groups
    // come innermost first, so that each is removed after those within it.
    for (int pass = 0; pass < 3000; ++pass) {
        bool allGone = true;
        for (const std::vector<std::string>* groups : {&programGroups, &testGroups})
            for (const std::string& group : *groups) {
                if (::access(group.c_str(), F_OK) != 0)
                    continue;
                if (empty(group) && ::rmdir(group.c_str()) == 0)
                    continue;
                allGone = false;
                if (!writeText(group + "/cgroup.kill", "1"))
                    killListed(group);
                writeText(group + "/freezer.state", "THAWED");
                writeText(group + "/cgroup.freeze", "0");
            }
        if (allGone)
            break;
        ::usleep(10 * 1000);
    }
    // Nothing of the program is left to change its files from here on.
    timespec ended{};
    ::clock_gettime(CLOCK_REALTIME, &ended);
    for (const pid_t program : programs)
        removeLeftFiles(plan, program, ended);
}

void keepOnly(int kept)
{
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd)
        if (devNull >= 0 && devNull != fd)
            ::dup2(devNull, fd);
    const bool closed = (kept == 3 || ::syscall(SYS_close_range, 3u, static_cast<unsigned>(kept - 1), 0u) == 0) &&
                        ::syscall(SYS_close_range, static_cast<unsigned>(kept + 1), UINT_MAX, 0u) == 0;
    if (!closed) {
        for (int fd = 3; fd < 65536; ++fd)
            if (fd != kept)
                ::close(fd);
    }
}

// The guard's life: waits for the program (`programFd`, a pidfd at 3 or
// above, which /dev/null on 0-2 does not replace) to end, then cleans up.
[[noreturn]] void guard(const Plan& plan, int programFd)
{
    ::prctl(PR_SET_NAME, "test guard");
    [[maybe_unused]] const int moved = ::chdir("/"); // holds no folder of the caller's busy
    keepOnly(programFd);
    pollfd ended{programFd, POLLIN, 0};
    while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    cleanUp(plan);
    ::_exit(0);
}

// Whether the program runs one thread so far.
bool alone()
{
    int threads = 0;
    for (const std::string& name : entriesOf("/proc/self/task", ""))
        threads += name[0] != '.';
    return threads == 1;
}

const bool started = [] {
    Plan plan;
    plan.program = ::getpid();
    const char* temp = std::getenv("TMPDIR");
    plan.tempFolder = temp && *temp == '/' ? temp : "/tmp";
    while (plan.tempFolder.size() > 1 && plan.tempFolder.back() == '/')
        plan.tempFolder.pop_back();
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        plan.programFolder.assign(exe, static_cast<std::size_t>(length));
        plan.programFolder.erase(plan.programFolder.rfind('/'));
    }

    // A pidfd above the standard descriptors, whichever of them are closed.
    const int opened = static_cast<int>(::syscall(SYS_pidfd_open, plan.program, 0));
    if (opened < 0)
        return false; // a kernel without pidfds: no guard
    const int programFd = ::fcntl(opened, F_DUPFD_CLOEXEC, 3);
    ::close(opened);
    if (programFd < 0)
        return false;

    // The group is made before the guard is forked, so that the guard knows
    // whether there is one, and joined after, so that the guard stays out.
    std::string unified;
    findHierarchies(plan.hierarchies, unified);
    const std::string current = unified.empty() ? std::string() : unifiedGroupOf(unified);
    if (!current.empty()) {
        const std::string group = current + "/linecast-program-" + std::to_string(plan.program);
        ::rmdir(group.c_str()); // one left by an earlier program of this pid, when empty
        if (::mkdir(group.c_str(), 0755) == 0)
            plan.group = group;
    }

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0)
            guard(plan, programFd);
        ::_exit(0);
    }
    ::close(programFd);
    if (child < 0) {
        if (!plan.group.empty())
            ::rmdir(plan.group.c_str());
        return false;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    if (!plan.group.empty())
        writeText(plan.group + "/cgroup.procs", "0");
    // Its own mounts, which reach no one else (a slave of the caller's: what
    // the machine mounts still reaches it). A namespace is a thread's: with
    // a thread started already, the program's threads would see two.
    if (alone() && ::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr);
    return true;
}();

} // namespace
