#pragma once
// The file a write to a path replaces, found as the kernel finds it: its
// folder is opened by the kernel (relative to the current folder, so that
// neither a deleted current folder nor one deeper than a path may be long
// stands in the way), and the file is looked at, made and renamed relative
// to that folder. Only a link at the last name is followed by hand, so that
// it stays and the file it leads to is the one replaced.

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace Norvo::Pictures::Detail {

[[noreturn]] void throwSystemError(int error);

// The path the kernel opens the open file `fd` by, whatever its name.
std::string pathOfOpenFile(int fd);

// A descriptor that open() or openat() gave, or none, closed when it goes
// or is replaced; close() reports a close's failure. Throws the system's
// error when it is given a failed call's -1.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) { reset(fd); }
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd);
    void close();

private:
    int fd_ = -1;
};

// Where a write to a path goes.
struct TargetFile {
    // The folder, open as a place only (O_PATH), and the name in it of the
    // file replaced, or to be made.
    Descriptor folder;
    std::string name;
    // Or, where a special link of /proc leads (an open file's, as
    // /proc/self/fd/N and /dev/stdout through it, which may have no name),
    // what it leads to, open as a place only: a file there is written over
    // in place.
    Descriptor reached;
    // The file's path and its folder's as the names and links on the way
    // give them (for a file a special link leads to, the path asked for),
    // for messages.
    std::string path;
    std::string folderPath;

    bool named() const { return reached.get() < 0; }
};

// What fileReplacedBy throws when a folder on the way cannot be opened:
// that folder, as named.
struct FolderNotOpened : std::system_error {
    FolderNotOpened(int error, std::string folder)
        : std::system_error(error, std::generic_category()), folder(std::move(folder))
    {
    }
    std::string folder;
};

// The file a write to `path` replaces: the file a link at the last name
// leads to (made there if it is missing: the link stays), else the one at
// `path`. The kernel says whether each such link is followed (its protected
// links may refuse), and beyond it, in a folder that is sticky and writable
// by all, only a link of this process's user or of the folder's owner is,
// whatever the machine's setting. Throws std::system_error: EACCES for a
// link not followed, ELOOP past 40 links, ENOTDIR where a name ending in a
// slash leads to something else than a folder, EISDIR where it leads
// nowhere (no file is made as a folder); FolderNotOpened.
TargetFile fileReplacedBy(const std::string& path);

// The status of the file replaced, none when it is to be made. Throws
// std::system_error.
std::optional<struct stat> statusOf(const TargetFile& target);

// 0 when this process may write the file replaced, whose status is `status`
// (none: it is to be made), else the kernel's reason (an errno value), as its
// own open for writing would give it: a file this process may not write, or
// one that is append-only or immutable (EPERM); for a new file, a folder it
// may not change, or one that was removed (ENOENT).
int whyNotToWrite(const TargetFile& target, const std::optional<struct stat>& status);

// Whether the folder of the file replaced (a named one) is append-only: a
// name may be added there, but none removed or replaced.
bool inAppendOnlyFolder(const TargetFile& target);

// The file replaced, open for writing where it is.
Descriptor openToWrite(const TargetFile& target);

} // namespace Norvo::Pictures::Detail
