// Every process a test program starts ends with it, whether the program
// passed, failed, ended at once (quick_exit) or was killed, and so does what
// it made outside itself: its control groups, its mounts and its files. A
// peer, probe or busy loop left running would hold the output pipe of
// whatever runs the tests, so that it waits for them, and would load the
// machine for every test after; a frozen group or a dead share's mount would
// stay for good.
//
// Linked into each test program, this runs before main, while the program
// still runs one thread:
//  - it forks a guard (through a child that ends at once, so that the guard
//    is nothing the tests reap), which leaves the caller's session and so
//    its process group: a signal to the group (Ctrl-C, a runner's cancel)
//    ends the program, which stays where its caller put it, and the guard
//    then cleans up. The guard holds /dev/null on 0-2, a pidfd of the
//    program and what marks the program's processes (the namespace below,
//    or pidfds of each), nothing else (not the output pipe of the runner);
//  - the program moves into a control group of its own, a child of its
//    group in the unified hierarchy (linecast-program-<mark>), which every
//    process it starts joins, unless a test moves it to a group of its own
//    (ControlGroup, tests/support/control_group.h);
//  - the program's home and runtime folder are temporary folders of its
//    own (linecast-test-<mark>-home, HOME and the XDG folders, and -run),
//    so that what its tests and what they start write there (settings,
//    logs) does not reach the home of whoever runs it;
//  - the program enters a mount namespace of its own, whose mounts reach no
//    one else; the kernel drops it, and with it every mount a test made (a
//    share, a small folder, a bound file), once the last process in it has
//    ended and the guard has let go of it. A user who may not make one
//    (any but root) enters a user namespace of its own instead, in which
//    its user and group stay its own. Either namespace is handed down to
//    every process the program starts, which cannot leave it: it marks
//    them, wherever they move (another process group or session, or
//    another control group), and without a control group of the program's.
// Once the program has ended, the guard kills what is left in its group, in
// the test's own groups (linecast-test-<mark>-<n> in any hierarchy) and in
// its namespace, thaws the groups a test froze (a process frozen under the
// first version's freezer ends only once thawed), waits a bounded time for
// them to empty, removes them, and removes the files a test left behind:
// its temporary folders (linecast-test-<mark>-*), the slow disk's file and
// the stage marks' file.
//
// What the guard kills and removes is its program's alone: the names carry
// the program's mark (tests/support/program_mark.h), its pid and start time,
// which no other program holds, and only what the program's user owns is
// touched. A folder is walked without following a link: each entry is
// named relative to its folder's descriptor, so that a folder swapped for a
// link meanwhile leads nowhere else. A process is killed through a pidfd
// opened while it is found in the program's group or namespace, so that no
// process that took the pid of one that ended meanwhile is touched.
//
// Without a control group and without either namespace (a container that
// grants neither), the program keeps its tree of processes whole while it
// lives (it is made the one its descendants fall to as their parents end,
// a child subreaper), ends it as it exits, however it exits by itself, and
// its guard follows the tree, looking at it every 20 ms, and ends what it
// found once the program has ended: what a program that was killed started
// in the last 20 ms is lost to it.

#include "tests/support/private_home.h"
#include "tests/support/program_mark.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/nsfs.h>
#include <map>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Norvo::Test::programMark;

// What the guard cleans up after, all found before the program starts.
struct Plan {
    pid_t program = 0;
    // Its mark, which names what it makes.
    std::string mark;
    // The program's user: only what it owns is removed.
    uid_t owner = 0;
    // The mount points of every control group hierarchy, the first
    // version's and the unified one.
    std::vector<std::string> hierarchies;
    // The program's own group in the unified hierarchy, which the program
    // makes once the guard is forked, where it may; empty where there is no
    // unified hierarchy.
    std::string group;
    // Where a test leaves files: the temporary folder and the program's own.
    std::string tempFolder;
    std::string programFolder;
};

// What marks the processes the program starts: the namespace they are all
// in, its kind ("mnt" or "user") and a descriptor of it, which keeps it
// (and so its number) from being given to another while the guard holds
// it; or "tree" where there is no such namespace and no control group of
// the program's, and the guard follows the program's tree of processes.
struct Marker {
    std::string kind;
    int fd = -1;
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

bool writeText(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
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

// Whether the folder at `path` (a control group) is there, not a link, and
// the user `owner`'s.
bool ownedFolder(const std::string& path, uid_t owner)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner;
}

// The groups of the program `group` and of the test programs it started,
// which are in groups of their own under it, innermost first; their marks
// are added to `marks`.
void programGroupsUnder(const std::string& group, uid_t owner, std::vector<std::string>& groups,
                        std::vector<std::string>& marks)
{
    const std::string prefix = "linecast-program-";
    for (const std::string& name : entriesOf(group, prefix))
        if (ownedFolder(group + "/" + name, owner)) {
            programGroupsUnder(group + "/" + name, owner, groups, marks);
            marks.push_back(name.substr(prefix.size()));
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

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the process `pid` is in the namespace `marker` (`in`, its file's
// stat), or for a user namespace, in one made within it.
bool inNamespace(const std::string& pid, const Marker& marker, const struct stat& in)
{
    const std::string path = "/proc/" + pid + "/ns/" + marker.kind;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (sameFile(st, in))
        return true;
    if (marker.kind != "user")
        return false;
    int ns = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    for (int depth = 0; ns >= 0 && depth < 33; ++depth) { // the kernel nests 32 at most
        const int parent = ::ioctl(ns, NS_GET_PARENT);
        ::close(ns);
        ns = parent;
        if (ns >= 0 && ::fstat(ns, &st) == 0 && sameFile(st, in)) {
            ::close(ns);
            return true;
        }
    }
    if (ns >= 0)
        ::close(ns);
    return false;
}

// Whether the process `pid` has ended, and waits only to be reaped.
bool waitsToBeReaped(const std::string& pid)
{
    const std::string stat = readText("/proc/" + pid + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

// Kills every live process in the namespace `marker`, each through a pidfd
// opened while it is found there; whether one was found.
bool killMembers(const Marker& marker)
{
    struct stat in{};
    if (marker.fd < 0 || ::fstat(marker.fd, &in) != 0)
        return false;
    bool found = false;
    for (const std::string& pid : entriesOf("/proc", "")) {
        if (pid.find_first_not_of("0123456789") != std::string::npos || !inNamespace(pid, marker, in))
            continue;
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, std::atoi(pid.c_str()), 0));
        if (fd < 0)
            continue;
        if (inNamespace(pid, marker, in) && !waitsToBeReaped(pid)) {
            ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
            found = true;
        }
        ::close(fd);
    }
    return found;
}

// The parent of the process `pid`; 0 once it has gone.
pid_t parentOf(pid_t pid)
{
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos ? 0 : static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
}

// The processes a program started, where nothing else marks them: each held
// by a pidfd opened while its parent (the program, or one of them) listed
// it as its child. A process whose parent ends before it is seen is lost to
// this, but for the program's own descendants: the program is made the
// one they fall to (a child subreaper), as long as it lives.
class Descendants {
public:
    ~Descendants()
    {
        for (const auto& [pid, fd] : known_)
            ::close(fd);
    }

    // Adds what `root` (0: none, only the children of those known) and the
    // known processes have started since they were last looked at, and
    // forgets those that have ended; whether one was added.
    bool follow(pid_t root)
    {
        std::vector<pid_t> parents;
        if (root > 0)
            parents.push_back(root);
        for (auto it = known_.begin(); it != known_.end();) {
            if (ended(it->second)) {
                ::close(it->second);
                it = known_.erase(it);
            } else {
                parents.push_back(it->first);
                ++it;
            }
        }
        bool added = false;
        while (!parents.empty()) {
            const pid_t parent = parents.back();
            parents.pop_back();
            const std::string tasks = "/proc/" + std::to_string(parent) + "/task";
            for (const std::string& task : entriesOf(tasks, ""))
                for (const std::string& child : wordsOf(readText(tasks + "/" + task + "/children"), ' ')) {
                    const pid_t pid = static_cast<pid_t>(std::atol(child.c_str()));
                    if (task[0] == '.' || pid <= 0 || known_.count(pid) || waitsToBeReaped(child))
                        continue;
                    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
                    if (fd >= 0 && parentOf(pid) == parent) {
                        known_[pid] = fd;
                        parents.push_back(pid);
                        added = true;
                    } else if (fd >= 0) {
                        ::close(fd);
                    }
                }
        }
        return added;
    }

    // Ends every process below `root` (0: below those known) and every one
    // known: stopped while more are found, so that none starts another
    // meanwhile, then killed; for 30 s at most.
    void end(pid_t root)
    {
        for (int pass = 0; pass < 3000; ++pass) {
            const bool added = follow(root);
            if (known_.empty())
                return;
            for (const auto& [pid, fd] : known_)
                ::syscall(SYS_pidfd_send_signal, fd, added ? SIGSTOP : SIGKILL, nullptr, 0);
            if (added)
                continue;
            ::usleep(10 * 1000);
        }
    }

private:
    static bool ended(int pidfd)
    {
        pollfd p{pidfd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }

    std::map<pid_t, int> known_;
};

// Removes what the folder `folder` (a descriptor) holds, without following
// a link or entering another file system (`device` is the folder's): each
// entry is named relative to the folder's descriptor, so that a folder
// swapped for a link meanwhile leads nowhere else. Again while a pass
// removes something, so that what was swapped in is found on a later one;
// whether something was removed.
bool removeContents(int folder, dev_t device, int depth)
{
    bool removedAny = false;
    bool removed = true;
    for (int pass = 0; removed && pass < 100 && depth < 256; ++pass) {
        removed = false;
        const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); // listed from its start
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0)
                ::close(listed);
            break;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            struct stat st{};
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
                ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (!S_ISDIR(st.st_mode)) {
                removed |= ::unlinkat(folder, name, 0) == 0;
                continue;
            }
            if (st.st_dev != device) // a mount point: what is mounted there is not the program's file
                continue;
            const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat opened{};
            if (inner >= 0 && ::fstat(inner, &opened) == 0 && opened.st_dev == device)
                removed |= removeContents(inner, device, depth + 1);
            if (inner >= 0)
                ::close(inner);
            removed |= ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
        }
        ::closedir(dir);
        removedAny |= removed;
    }
    return removedAny;
}

// Removes the entry `name` of the folder `folder` (a descriptor), and all it
// holds, when it is the user `owner`'s.
void removeOwned(int folder, const std::string& name, uid_t owner)
{
    struct stat st{};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != owner)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(folder, name.c_str(), 0);
        return;
    }
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return;
    struct stat opened{};
    if (::fstat(inner, &opened) == 0 && sameFile(opened, st))
        removeContents(inner, st.st_dev, 0);
    ::close(inner);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// Removes the files left behind by the program of the mark `mark`.
void removeLeftFiles(const Plan& plan, const std::string& mark)
{
    for (const std::string& path : {plan.tempFolder, plan.programFolder}) {
        const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue;
        std::vector<std::string> names = {"linecast-slow-disk-" + mark};
        if (path == plan.tempFolder) {
            names = entriesOf(path, "linecast-test-" + mark + "-");
            names.push_back("linecast-slow-disk-" + mark);
            names.push_back("linecast-marks-" + mark);
        }
        for (const std::string& name : names)
            removeOwned(folder, name, plan.owner);
        ::close(folder);
    }
}

// Ends what the program left: see the top of this file.
void cleanUp(const Plan& plan, const Marker& marker)
{
    std::vector<std::string> marks{plan.mark};
    std::vector<std::string> programGroups;
    if (!plan.group.empty() && ownedFolder(plan.group, plan.owner))
        programGroupsUnder(plan.group, plan.owner, programGroups, marks);
    std::vector<std::string> testGroups;
    for (const std::string& mark : marks)
        for (const std::string& hierarchy : plan.hierarchies)
            for (const std::string& name : entriesOf(hierarchy, "linecast-test-" + mark + "-"))
                if (ownedFolder(hierarchy + "/" + name, plan.owner))
                    testGroups.push_back(hierarchy + "/" + name);

    // Killed first and thawed after, so that a frozen process ends as it
    // thaws, and removed once empty; again until every group is gone and no
    // process is left in the namespace (a process that forks as it is
    // killed, one still on its way out, a group the kernel still holds
    // busy), for 30 s at most. The program's groups come innermost first,
    // so that each is removed after those within it.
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
        if (killMembers(marker))
            allGone = false;
        if (allGone)
            break;
        ::usleep(10 * 1000);
    }
    for (const std::string& mark : marks)
        removeLeftFiles(plan, mark);
}

// Puts /dev/null on 0-2 and closes every other descriptor but those `kept`
// (each at 3 or above).
void keepOnly(std::vector<int> kept)
{
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd)
        if (devNull >= 0 && devNull != fd)
            ::dup2(devNull, fd);
    std::sort(kept.begin(), kept.end());
    unsigned from = 3;
    bool closed = true;
    for (const int fd : kept) {
        if (static_cast<unsigned>(fd) > from)
            closed &= ::syscall(SYS_close_range, from, static_cast<unsigned>(fd - 1), 0u) == 0;
        from = static_cast<unsigned>(fd) + 1;
    }
    closed &= ::syscall(SYS_close_range, from, UINT_MAX, 0u) == 0;
    if (!closed) {
        for (int fd = 3; fd < 65536; ++fd)
            if (std::find(kept.begin(), kept.end(), fd) == kept.end())
                ::close(fd);
    }
}

// The namespace the program says marks its processes, on `link`; none when
// it made none, or ended first.
Marker receiveMarker(int link)
{
    char kind[8] = {};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec data{kind, sizeof kind - 1};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    while ((n = ::recvmsg(link, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    Marker marker;
    if (n > 0 && std::string(kind, static_cast<std::size_t>(n)) == "tree") {
        marker.kind = "tree";
        return marker;
    }
    const cmsghdr* passed = n > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
    if (!passed || passed->cmsg_level != SOL_SOCKET || passed->cmsg_type != SCM_RIGHTS)
        return marker;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(passed), sizeof fd);
    marker.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3); // above the standard descriptors, whichever were closed
    ::close(fd);
    if (marker.fd >= 0)
        marker.kind.assign(kind, static_cast<std::size_t>(n));
    return marker;
}

// Tells the guard on `link` what marks the program's processes: the
// namespace of `kind` it is in, with a descriptor of it, or "tree".
void sendMarker(int link, const std::string& kind)
{
    const int fd = kind == "tree" ? -1 : ::open(("/proc/self/ns/" + kind).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && kind != "tree")
        return;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec data{const_cast<char*>(kind.data()), kind.size()};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* passed = CMSG_FIRSTHDR(&message);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        passed->cmsg_len = CMSG_LEN(sizeof fd);
        std::memcpy(CMSG_DATA(passed), &fd, sizeof fd);
    }
    while (::sendmsg(link, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    if (fd >= 0)
        ::close(fd);
}

// The guard's life: learns on `link` which namespace marks the program's
// processes, waits for the program (`programFd`, a pidfd at 3 or above,
// which /dev/null on 0-2 does not replace) to end, then cleans up.
[[noreturn]] void guard(const Plan& plan, int programFd, int link)
{
    ::prctl(PR_SET_NAME, "test guard");
    [[maybe_unused]] const int moved = ::chdir("/"); // holds no folder of the caller's busy
    const Marker marker = receiveMarker(link);
    if (marker.fd >= 0)
        keepOnly({programFd, marker.fd});
    else
        keepOnly({programFd});
    // Following the program's tree, it looks at it every 20 ms while it
    // lives (what the program starts and what that starts, the program
    // ending them itself as it exits), and ends what it found after.
    Descendants descendants;
    const bool following = marker.kind == "tree";
    pollfd ended{programFd, POLLIN, 0};
    for (int polled; (polled = ::poll(&ended, 1, following ? 20 : -1)) != 1;)
        if (polled == 0)
            descendants.follow(plan.program);
    if (following)
        descendants.end(0);
    cleanUp(plan, marker);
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

// Makes this process the first of a user namespace of its own, in which
// its user and group are mapped to themselves, and in which it then gives up
// the rights over the namespace that its first process is given: it may do
// there what it may do outside, no more (its tests would otherwise pass
// every permission check on the user's own files). False when it may not.
// Tried in a child first: a process whose namespace's maps could not be
// written would be left with no user at all.
bool enterUserNamespace()
{
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (::getuid() != user || ::getgid() != group)
        return false;
    const auto enter = [user, group] {
        if (::unshare(CLONE_NEWUSER) != 0)
            return false;
        writeText("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1\n");
        writeText("/proc/self/setgroups", "deny");
        writeText("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1\n");
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
        return ::syscall(SYS_capset, &header, none) == 0 && ::geteuid() == user && ::getegid() == group;
    };
    const pid_t trial = ::fork();
    if (trial == 0)
        ::_exit(enter() ? 0 : 1);
    int status = 0;
    while (trial > 0 && ::waitpid(trial, &status, 0) < 0 && errno == EINTR) {
    }
    return trial > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && enter();
}

// Enters the namespace that marks every process the program starts (see
// the top of this file); its kind, or nothing. A namespace is a thread's:
// with a thread started already, the program's threads would see two.
std::string enterMarkingNamespace()
{
    if (!alone())
        return {};
    if (::unshare(CLONE_NEWNS) == 0) {
        // A slave of the caller's mounts: what the machine mounts still
        // reaches it.
        ::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr);
        return "mnt";
    }
    // Root is not made to give up its rights over the machine's files.
    if (::geteuid() != 0 && enterUserNamespace())
        return "user";
    return {};
}

pid_t followedProgram = 0;

void endOwnTree()
{
    if (::getpid() == followedProgram) // not a forked child of it that exits
        Descendants().end(followedProgram);
}

const bool started = [] {
    Plan plan;
    plan.program = ::getpid();
    plan.mark = programMark();
    plan.owner = ::geteuid();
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
    int link[2];
    if (programFd < 0 || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0) {
        if (programFd >= 0)
            ::close(programFd);
        return false;
    }

    // Nothing is made before the guard is there to remove it, so that a
    // program ended as it starts (a Ctrl-C to its caller's group) leaves
    // nothing; the guard looks for the program's group by its name.
    std::string unified;
    findHierarchies(plan.hierarchies, unified);
    const std::string current = unified.empty() ? std::string() : unifiedGroupOf(unified);
    if (!current.empty())
        plan.group = current + "/linecast-program-" + plan.mark;

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::close(link[0]);
            guard(plan, programFd, link[1]);
        }
        ::_exit(0);
    }
    ::close(programFd);
    ::close(link[1]);
    if (child < 0) {
        ::close(link[0]);
        return false;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    // Its own group, made once the guard is forked, so that the guard stays
    // out; so is the namespace, which the program then hands to the guard.
    const bool grouped = !plan.group.empty() && ::mkdir(plan.group.c_str(), 0755) == 0 &&
                         writeText(plan.group + "/cgroup.procs", "0");
    // Its own home and runtime folder (which a library makes in the
    // temporary folder when none is set), removed with its temporary folders.
    const std::string home = plan.tempFolder + "/linecast-test-" + plan.mark + "-home";
    const std::string runtime = plan.tempFolder + "/linecast-test-" + plan.mark + "-run";
    if (::mkdir(home.c_str(), 0700) == 0)
        Norvo::Test::useHome(home);
    if (::mkdir(runtime.c_str(), 0700) == 0)
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string marking = enterMarkingNamespace();
    if (marking.empty() && !grouped) {
        // Nothing marks what it starts: it keeps its tree of processes
        // whole while it lives, and ends it as it exits, however it exits
        // by itself; its guard follows the tree, for a program killed.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        followedProgram = plan.program;
        std::atexit(endOwnTree);
        std::at_quick_exit(endOwnTree);
        marking = "tree";
    }
    if (!marking.empty())
        sendMarker(link[0], marking);
    ::close(link[0]);
    return true;
}();

} // namespace
