#include "tools/pictures/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Norvo::Pictures::Detail {
namespace {

namespace fs = std::filesystem;

// How many names beside the old file are tried for the new one.
constexpr int kNameAttempts = 100;
// How many links are followed to the file a write replaces, as the system does.
constexpr int kMostLinks = 40;
// What the new file's name adds to the old one's: a dot and eight letters.
constexpr std::size_t kNameSuffix = 9;

[[noreturn]] void throwSystemError(int error) { throw std::system_error(error, std::generic_category()); }

// A test seam: set, the new file is made with a name from the start, as on a
// file system without unnamed files.
bool unnamedFilesTried() { return !std::getenv("LINECAST_TEST_NO_TMPFILE"); }

// `target` with a dot and eight random letters and digits, its own name cut
// where that would make it longer than a name may be.
std::string nameBeside(const std::string& target)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    const std::size_t slash = target.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target.substr(0, base + std::min(target.size() - base, std::size_t(NAME_MAX) - kNameSuffix));
    name += ".";
    for (int i = 0; i < 8; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// The names of the new files beside the files they replace, from the moment
// each is made until it is renamed or removed, for a process that ends at
// once (removeUnfinishedFiles). Kept while the process lives.
struct NewNames {
    std::timed_mutex mutex;
    std::set<std::string> names;
    bool removed = false; // by removeUnfinishedFiles: no name is made any more
};

NewNames& newNames()
{
    static NewNames* const names = new NewNames;
    return *names;
}

// Gives a new file the name `name` by `make` (false when the name is taken)
// and notes it at once, in one step for removeUnfinishedFiles.
bool makeName(const std::string& name, const std::function<bool()>& make)
{
    NewNames& names = newNames();
    const std::lock_guard<std::timed_mutex> lock(names.mutex);
    if (names.removed)
        throwSystemError(ECANCELED);
    if (!make())
        return false;
    names.names.insert(name);
    return true;
}

// The new file's name is gone (renamed over the old file), or is to go.
void dropName(const std::string& name, bool remove)
{
    NewNames& names = newNames();
    const std::lock_guard<std::timed_mutex> lock(names.mutex);
    if (remove)
        ::unlink(name.c_str());
    names.names.erase(name);
}

// A descriptor that open() or openat() gave, closed when it goes or is
// replaced; close() reports a close's failure. Throws the system's error
// when it is given none.
class Descriptor {
public:
    explicit Descriptor(int fd) { reset(fd); }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd)
    {
        if (fd < 0)
            throwSystemError(errno);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    void close()
    {
        if (::close(std::exchange(fd_, -1)) != 0)
            throwSystemError(errno);
    }

private:
    int fd_ = -1;
};

// The files being written over in place, from their first changed byte
// until their write ends (filesPartWritten). Kept while the process lives.
struct PartWritten {
    std::mutex mutex;
    std::multiset<std::string> files;
};

PartWritten& partWritten()
{
    static PartWritten* const files = new PartWritten;
    return *files;
}

// `file` is in the record of files part written while this lives.
class PartWrittenWhile {
public:
    explicit PartWrittenWhile(std::string file) : file_(std::move(file))
    {
        const std::lock_guard<std::mutex> lock(partWritten().mutex);
        partWritten().files.insert(file_);
    }
    ~PartWrittenWhile()
    {
        const std::lock_guard<std::mutex> lock(partWritten().mutex);
        partWritten().files.erase(partWritten().files.find(file_));
    }
    PartWrittenWhile(const PartWrittenWhile&) = delete;
    PartWrittenWhile& operator=(const PartWrittenWhile&) = delete;

private:
    std::string file_;
};

// A failure of a write in place after it changed bytes of the file.
struct Damaged : std::system_error {
    explicit Damaged(const std::system_error& e) : std::system_error(e) {}
};

void writeAllAt(int fd, const std::vector<ByteView>& pieces, off_t at)
{
    for (const ByteView& piece : pieces) {
        for (std::size_t done = 0; done < piece.size();) {
            const ssize_t n = ::pwrite(fd, piece.data() + done, piece.size() - done, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throwSystemError(n < 0 ? errno : EIO);
            done += std::size_t(n);
            at += n;
        }
    }
}

off_t lengthOf(const std::vector<ByteView>& pieces)
{
    off_t length = 0;
    for (const ByteView& piece : pieces)
        length += off_t(piece.size());
    return length;
}

// Takes room on the disk for `length` bytes of the open file `fd`, whose
// `oldLength` bytes stay as they are: a full disk then fails the write
// before any byte of the file changed. The file system reserves the blocks
// where it can, the file's length kept. One that cannot (EOPNOTSUPP) gets
// `pieces` written past the file's end instead, which takes the room at
// the cost of the two lengths together for a moment; on a failure the file
// is cut back to its length.
void reserveRoom(int fd, off_t oldLength, const std::vector<ByteView>& pieces)
{
    const off_t length = lengthOf(pieces);
    int result;
    while ((result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length)) != 0 && errno == EINTR) {
    }
    if (result == 0)
        return;
    if (errno != EOPNOTSUPP)
        throwSystemError(errno);
    try {
        writeAllAt(fd, pieces, oldLength);
    } catch (const std::system_error&) {
        while (::ftruncate(fd, oldLength) != 0 && errno == EINTR) {
        }
        throw;
    }
}

// Writes `pieces` over the file at `target` itself, which keeps its name,
// owner and mode: room for them is taken first, so that a full disk leaves
// the file as it was; a failure after that leaves it part written (Damaged),
// and while it is written it is in the record of files part written.
void writeInPlace(const std::string& target, const std::vector<ByteView>& pieces)
{
    Descriptor file(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat old{};
    if (::fstat(file.get(), &old) != 0)
        throwSystemError(errno);
    if (!S_ISREG(old.st_mode))
        throwSystemError(EINVAL);
    reserveRoom(file.get(), old.st_size, pieces);
    const PartWrittenWhile partWritten(target);
    try {
        writeAllAt(file.get(), pieces, 0);
        if (::ftruncate(file.get(), lengthOf(pieces)) != 0 || ::fdatasync(file.get()) != 0)
            throwSystemError(errno);
        file.close();
    } catch (const std::system_error& e) {
        throw Damaged(e);
    }
}

// The owner and mode of the file `fd` replaces: its owner where this
// process may give it (root may; others keep at least a group of their own),
// then its mode, which a change of owner would clear of its set-id bits.
void takeOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM)
            throwSystemError(errno);
        if (::fchown(fd, uid_t(-1), old.st_gid) != 0 && errno != EPERM)
            throwSystemError(errno);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        throwSystemError(errno);
}

// The new file, made with `mode` (which the file mask narrows). Where the
// file system allows, it has no name while it is written, so nothing of it
// stays when the process ends meanwhile; else it has a name beside the old
// file. Gone again unless it was put in place.
class NewFile {
public:
    NewFile(std::string target, ::mode_t mode) : target_(std::move(target))
    {
        const fs::path folder = fs::path(target_).parent_path();
        if (unnamedFilesTried())
            fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
            std::string name = nameBeside(target_);
            const bool made = makeName(name, [&] {
                fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
                if (fd_ < 0 && errno != EEXIST)
                    throwSystemError(errno);
                return fd_ >= 0;
            });
            if (made)
                name_ = std::move(name);
        }
        if (fd_ < 0)
            throwSystemError(EEXIST);
    }
    ~NewFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.empty())
            dropName(name_, true);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return fd_; }

    // On disk, closed, then renamed over the old file; where the old file
    // cannot be replaced by a rename, `pieces` are written into it instead.
    void putInPlace(const std::vector<ByteView>& pieces)
    {
        if (::fdatasync(fd_) != 0)
            throwSystemError(errno);
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; name_.empty() && attempt < kNameAttempts; ++attempt) {
            std::string name = nameBeside(target_);
            const bool made = makeName(name, [&] {
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    return true;
                if (errno != EEXIST)
                    throwSystemError(errno);
                return false;
            });
            if (made)
                name_ = std::move(name);
        }
        if (name_.empty())
            throwSystemError(EEXIST);
        if (::close(std::exchange(fd_, -1)) != 0)
            throwSystemError(errno);
        if (::rename(name_.c_str(), target_.c_str()) == 0)
            dropName(std::exchange(name_, {}), false);
        else if (errno == EBUSY)
            writeInPlace(target_, pieces);
        else
            throwSystemError(errno);
    }

private:
    std::string target_;
    std::string name_; // while it has one and is not in place
    int fd_ = -1;
};

// Whether a link, of `link`'s owner, is followed in the folder `within`:
// in a folder where anyone may make files but only their owners remove them
// (sticky and writable by all, as /tmp), only when it is this process's own
// (by its effective user, which its file system user follows) or the
// folder's owner's, as the system's protected links have it. So a link
// another user planted there cannot lead a write to this user's files.
bool mayFollow(const struct stat& within, const struct stat& link)
{
    if ((within.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == within.st_uid;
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

// The names in `path`, without empty ones and ".".
std::deque<std::string> namesIn(const std::string& path)
{
    std::deque<std::string> names;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start && path.compare(start, slash - start, ".") != 0)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

} // namespace

std::string fileReplacedBy(const std::string& path)
{
    if (path.empty())
        throwSystemError(ENOENT);
    // The folders found so far, as an absolute path without links, and the
    // last of them open; the names still to go.
    std::string found = path[0] == '/' ? "/" : fs::current_path().string();
    Descriptor folder(::open(found.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::deque<std::string> names = namesIn(path);
    const auto rest = [&] {
        fs::path file = found;
        for (const std::string& name : names)
            file /= name;
        return file.string();
    };
    for (int links = 0; !names.empty();) {
        const std::string name = names.front();
        if (name == "..") {
            names.pop_front();
            found = fs::path(found).parent_path().string();
            folder.reset(::open(found.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        struct stat status{};
        // Missing, or no folder to go into: the rest is named as given,
        // and the write says what is wrong with it.
        if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return rest();
        if (S_ISLNK(status.st_mode)) {
            if (++links > kMostLinks)
                throwSystemError(ELOOP);
            struct stat within{};
            if (::fstat(folder.get(), &within) != 0)
                throwSystemError(errno);
            if (!mayFollow(within, status))
                throwSystemError(EACCES);
            const std::string to = linkText(folder.get(), name);
            names.pop_front();
            std::deque<std::string> more = namesIn(to);
            names.insert(names.begin(), more.begin(), more.end());
            if (to[0] == '/') {
                found = "/";
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            }
            continue;
        }
        if (names.size() == 1 || !S_ISDIR(status.st_mode))
            return rest();
        folder.reset(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        found = (fs::path(found) / name).string();
        names.pop_front();
    }
    return found;
}

void replaceFile(const std::string& path, const std::vector<ByteView>& pieces, const PutInPlace& putInPlace)
{
    try {
        const std::string target = fileReplacedBy(path);
        struct stat old{};
        const bool replaces = ::stat(target.c_str(), &old) == 0;
        if (!replaces && errno != ENOENT)
            throwSystemError(errno);
        if (replaces && !S_ISREG(old.st_mode))
            throw std::runtime_error("cannot write " + path + ": it is not a regular file");
        // Until it is whole, the new file is this process's own to read.
        std::optional<NewFile> file;
        try {
            file.emplace(target, replaces ? 0600 : 0666);
        } catch (const std::system_error& e) {
            // No new file in a folder this process may not change: a file
            // it may write is written in place.
            const int why = e.code().value();
            if (!replaces || (why != EACCES && why != EPERM && why != EROFS))
                throw;
        }
        if (file) {
            writeAllAt(file->fd(), pieces, 0);
            if (replaces)
                takeOwnerAndMode(file->fd(), old);
        }
        const auto step = [&] {
            if (file)
                file->putInPlace(pieces);
            else
                writeInPlace(target, pieces);
        };
        if (!putInPlace)
            step();
        else if (!putInPlace(step))
            throw std::runtime_error("cannot write " + path + ": the write was called off");
    } catch (const Damaged& e) {
        throw FileDamaged("cannot write " + path + ": " + e.code().message() +
                          "; the file there is damaged: it was written over in part");
    } catch (const std::system_error& e) {
        throw std::runtime_error("cannot write " + path + ": " + e.code().message());
    }
}

} // namespace Norvo::Pictures::Detail

namespace Norvo::Pictures {

void removeUnfinishedFiles()
{
    Detail::NewNames& names = Detail::newNames();
    // A write that keeps the names in a system call that does not come back
    // keeps its file.
    if (!names.mutex.try_lock_for(std::chrono::seconds(1)))
        return;
    const std::lock_guard<std::timed_mutex> lock(names.mutex, std::adopt_lock);
    names.removed = true;
    for (const std::string& name : names.names)
        ::unlink(name.c_str());
    names.names.clear();
}

std::vector<std::string> filesPartWritten()
{
    Detail::PartWritten& files = Detail::partWritten();
    const std::lock_guard<std::mutex> lock(files.mutex);
    return {files.files.begin(), files.files.end()};
}

} // namespace Norvo::Pictures
