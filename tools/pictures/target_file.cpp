#include "tools/pictures/target_file.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Norvo::Pictures::Detail {
namespace {

// How many links are followed by hand, as the kernel follows at most.
constexpr int kMostLinks = 40;

// The folder of `path`, as named: "." where it names none.
std::string folderOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    path.resize(slash);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path.empty() ? "/" : path;
}

// `path`, found in the folder named `folder`, as one path.
std::string joined(const std::string& folder, const std::string& path)
{
    if (path[0] == '/' || folder == ".")
        return path;
    return folder == "/" ? "/" + path : folder + "/" + path;
}

// Whether a link, of `link`'s owner, is followed in the folder `within`:
// in a folder where anyone may make files but only their owners remove them
// (sticky and writable by all, as /tmp), only when it is this process's own
// (by its effective user, which its file system user follows) or the
// folder's owner's, as the kernel's protected links have it. So a link
// another user planted there cannot lead a write to this user's files,
// whatever the machine's setting.
bool mayFollow(const struct stat& within, const struct stat& link)
{
    if ((within.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == within.st_uid;
}

// Whether the folder `fd` is of /proc, whose links to open files and to a
// process's folders the kernel alone follows: their text may name no file,
// or a file as another process's mounts show it.
bool onProc(int fd)
{
    struct statfs status{};
    return ::fstatfs(fd, &status) == 0 && status.f_type == PROC_SUPER_MAGIC;
}

// What the link `name` in the folder `folder` holds.
std::string linkText(int folder, const std::string& name)
{
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (n < 0)
        throwSystemError(errno);
    if (n == 0)
        throwSystemError(ENOENT);
    text.resize(std::size_t(n));
    return text;
}

// What keeps a file or folder from being changed as a whole, by its
// attributes.
struct Attributes {
    bool appendOnly = false;
    bool immutable = false;
};

// The attributes of the regular file or folder `name` in the folder `at`
// (empty: `at` itself), as the kernel tells them: with its status, or where
// the file system does not tell them there, by its flags, for which it is
// opened for reading. None where neither tells (a file system without them,
// or one this process may not read).
Attributes attributesOf(int at, const std::string& name)
{
    struct statx status{};
    const int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
    constexpr auto kTold = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    if (::statx(at, name.c_str(), flags, STATX_TYPE, &status) == 0 && (status.stx_attributes_mask & kTold) == kTold)
        return {(status.stx_attributes & STATX_ATTR_APPEND) != 0, (status.stx_attributes & STATX_ATTR_IMMUTABLE) != 0};
    const int fd = name.empty() ? ::open(pathOfOpenFile(at).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                                : ::openat(at, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    int fileFlags = 0;
    const bool told = ::ioctl(fd, FS_IOC_GETFLAGS, &fileFlags) == 0;
    ::close(fd);
    if (!told)
        return {};
    return {(fileFlags & FS_APPEND_FL) != 0, (fileFlags & FS_IMMUTABLE_FL) != 0};
}

} // namespace

void throwSystemError(int error) { throw std::system_error(error, std::generic_category()); }

std::string pathOfOpenFile(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    return *this;
}

void Descriptor::reset(int fd)
{
    if (fd < 0)
        throwSystemError(errno);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

void Descriptor::close()
{
    if (::close(std::exchange(fd_, -1)) != 0)
        throwSystemError(errno);
}

TargetFile fileReplacedBy(const std::string& path)
{
    if (path.empty())
        throwSystemError(ENOENT);
    TargetFile target;
    target.path = path;
    // What is still to be found, and the folder it is found in (the link's
    // that gave it; none: the current folder).
    std::string rest = path;
    Descriptor from;
    for (int links = 0;;) {
        const bool namesAFolder = rest.back() == '/';
        while (rest.size() > 1 && rest.back() == '/')
            rest.pop_back();
        const std::size_t slash = rest.rfind('/');
        target.name = rest.substr(slash + 1);
        if (target.name.empty())
            target.name = ".";
        target.folderPath = folderOf(target.path);
        // "folder/." makes the folder's own name a middle one, which the
        // kernel follows as it follows any on the way to a file.
        const std::string folder = (slash == std::string::npos ? std::string() : rest.substr(0, slash + 1)) + ".";
        const int at = ::openat(from.get() < 0 ? AT_FDCWD : from.get(), folder.c_str(),
                                O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (at < 0)
            throw FolderNotOpened(errno, target.folderPath);
        target.folder.reset(at);

        // A name of a folder, which no file is made as: as the kernel finds it.
        if (namesAFolder || target.name == "." || target.name == "..") {
            const std::string name = namesAFolder ? target.name + "/" : target.name;
            const int fd = ::openat(at, name.c_str(), O_PATH | O_CLOEXEC);
            if (fd < 0)
                throwSystemError(errno == ENOENT ? EISDIR : errno);
            target.reached.reset(fd);
            return target;
        }
        struct stat status{};
        if (::fstatat(at, target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                throwSystemError(errno);
            return target;
        }
        if (!S_ISLNK(status.st_mode))
            return target;

        if (++links > kMostLinks)
            throwSystemError(ELOOP);
        struct stat within{};
        if (::fstat(at, &within) != 0)
            throwSystemError(errno);
        if (!mayFollow(within, status))
            throwSystemError(EACCES);
        // The kernel follows the link as far as it leads, or says why it
        // does not: its protected links refuse it here (EACCES), or the
        // links beyond are too many. A link to nothing yet is written
        // through.
        Descriptor reached;
        if (const int fd = ::openat(at, target.name.c_str(), O_PATH | O_CLOEXEC); fd >= 0)
            reached.reset(fd);
        else if (errno != ENOENT)
            throwSystemError(errno);
        if (onProc(at)) {
            if (reached.get() < 0)
                throwSystemError(ENOENT);
            target.reached = std::move(reached);
            target.path = path; // its name in /proc means nothing to another process
            return target;
        }
        rest = linkText(at, target.name);
        target.path = joined(target.folderPath, rest);
        from = std::move(target.folder);
    }
}

std::optional<struct stat> statusOf(const TargetFile& target)
{
    struct stat status{};
    const int result = target.named()
                           ? ::fstatat(target.folder.get(), target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW)
                           : ::fstat(target.reached.get(), &status);
    if (result == 0)
        return status;
    if (errno == ENOENT && target.named())
        return std::nullopt;
    throwSystemError(errno);
}

int whyNotToWrite(const TargetFile& target, const std::optional<struct stat>& status)
{
    if (status) {
        // The kernel's open for writing refuses an append-only file too,
        // which its access check lets pass.
        const int result =
            target.named()
                ? ::faccessat(target.folder.get(), target.name.c_str(), W_OK, AT_EACCESS)
                : ::faccessat(AT_FDCWD, pathOfOpenFile(target.reached.get()).c_str(), W_OK, AT_EACCESS);
        if (result != 0)
            return errno;
        const Attributes attributes =
            target.named() ? attributesOf(target.folder.get(), target.name) : attributesOf(target.reached.get(), "");
        return attributes.appendOnly || attributes.immutable ? EPERM : 0;
    }
    // A removed folder opens, and its access check passes, but no name is
    // made in it any more.
    struct stat folder{};
    if (::fstat(target.folder.get(), &folder) != 0)
        return errno;
    if (folder.st_nlink == 0)
        return ENOENT;
    return ::faccessat(target.folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool inAppendOnlyFolder(const TargetFile& target)
{
    return target.named() && attributesOf(target.folder.get(), "").appendOnly;
}

Descriptor openToWrite(const TargetFile& target)
{
    if (target.named())
        return Descriptor(::openat(target.folder.get(), target.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    return Descriptor(::open(pathOfOpenFile(target.reached.get()).c_str(), O_WRONLY | O_CLOEXEC));
}

} // namespace Norvo::Pictures::Detail
