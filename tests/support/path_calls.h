#pragma once
// The calls that name a path (open, stat, access, readlink and the like)
// which a piece of code makes, as the kernel is asked them, whatever
// library function makes them. The code runs on a thread of its own under
// a filter of the kernel's (seccomp) that holds each such call until the
// calling thread has noted it, and then lets it go on as asked.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Norvo::Test {

struct PathCall {
    long call = 0;    // the system call's number (SYS_openat, SYS_statx, ...)
    std::string path; // the path it named, made whole from the folder it was relative to
};

namespace Detail {

// A call that names a path: which of its arguments is the path, and which
// the folder a relative path starts from (-1: the current folder).
struct PathArgument {
    long call;
    int path;
    int folder;
};
inline const std::vector<PathArgument>& callsThatNameAPath()
{
    static const std::vector<PathArgument> calls = {
        {SYS_open, 0, -1},       {SYS_openat, 1, 0},     {SYS_openat2, 1, 0},   {SYS_creat, 0, -1},
        {SYS_stat, 0, -1},       {SYS_lstat, 0, -1},     {SYS_newfstatat, 1, 0}, {SYS_statx, 1, 0},
        {SYS_access, 0, -1},     {SYS_faccessat, 1, 0},  {SYS_faccessat2, 1, 0}, {SYS_readlink, 0, -1},
        {SYS_readlinkat, 1, 0},  {SYS_statfs, 0, -1},    {SYS_getxattr, 0, -1}, {SYS_lgetxattr, 0, -1},
        {SYS_listxattr, 0, -1},  {SYS_llistxattr, 0, -1}, {SYS_chdir, 0, -1},    {SYS_truncate, 0, -1},
        {SYS_name_to_handle_at, 1, 0}, {SYS_execve, 0, -1},
    };
    return calls;
}

// A string of this process's memory at `at`, read through the kernel (the
// thread that named it is held in its call meanwhile; the sanitizers see no
// read of another thread's memory).
inline std::string stringAt(uint64_t at)
{
    std::string text;
    char piece[256];
    while (text.size() < PATH_MAX) {
        // A piece never crosses a page, so that an unmapped page after the
        // string fails no read of it.
        const std::size_t length = std::min<std::size_t>(sizeof piece, 4096 - (at + text.size()) % 4096);
        iovec local{piece, length};
        iovec remote{reinterpret_cast<void*>(at + text.size()), length};
        const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
        if (n <= 0)
            break;
        const char* end = static_cast<const char*>(std::memchr(piece, '\0', static_cast<std::size_t>(n)));
        text.append(piece, end ? static_cast<std::size_t>(end - piece) : static_cast<std::size_t>(n));
        if (end)
            break;
    }
    return text;
}

// Where the descriptor `fd` of this process leads, or the current folder
// for AT_FDCWD.
inline std::string folderOf(int fd)
{
    char path[PATH_MAX];
    if (fd == AT_FDCWD)
        return ::getcwd(path, sizeof path) ? path : "";
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

// Puts the calling thread, and it alone, under a filter that holds each
// call that names a path for the descriptor returned; -errno when the
// kernel refuses it.
inline int holdPathCalls()
{
#if defined(__x86_64__)
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const PathArgument& c : callsThatNameAPath()) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(c.call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -errno;
    const long fd = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter);
    return fd < 0 ? -errno : static_cast<int>(fd);
#else
    return -ENOSYS;
#endif
}

} // namespace Detail

// Runs `code` on a thread of its own and returns every call naming a path
// that the thread made, in order; nothing when the kernel cannot hold such
// calls (no filters, or none that hand their calls to another thread).
template <typename F>
std::optional<std::vector<PathCall>> pathCallsOf(F code)
{
    std::promise<int> listening;
    std::thread runner([&] {
        const int fd = Detail::holdPathCalls();
        listening.set_value(fd);
        if (fd >= 0)
            code();
    });
    const int listener = listening.get_future().get();
    if (listener < 0) {
        runner.join();
        return std::nullopt;
    }
    seccomp_notif_sizes sizes{};
    ::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes);
    std::vector<char> asked(std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> answer(std::max<std::size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    std::vector<PathCall> calls;
    // Until the thread is gone (the filter then has no one left to hold).
    for (;;) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (!(p.revents & POLLIN))
            break;
        std::fill(asked.begin(), asked.end(), 0);
        auto* call = reinterpret_cast<seccomp_notif*>(asked.data());
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, call) != 0)
            continue; // its thread went meanwhile
        const auto& known = Detail::callsThatNameAPath();
        const auto c = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.call == call->data.nr; });
        if (c != known.end()) {
            PathCall seen{call->data.nr, Detail::stringAt(call->data.args[c->path])};
            if (seen.path.empty() || seen.path[0] != '/')
                seen.path = Detail::folderOf(c->folder < 0 ? AT_FDCWD : static_cast<int>(call->data.args[c->folder])) +
                            "/" + seen.path;
            calls.push_back(std::move(seen));
        }
        std::fill(answer.begin(), answer.end(), 0);
        auto* goOn = reinterpret_cast<seccomp_notif_resp*>(answer.data());
        goOn->id = call->id;
        goOn->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, goOn);
    }
    ::close(listener); // a call held after all fails rather than wait for ever
    runner.join();
    return calls;
}

} // namespace Norvo::Test
