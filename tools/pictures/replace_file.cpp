#include "tools/pictures/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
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

void writeAll(int fd, ByteView bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throwSystemError(n < 0 ? errno : EIO);
        done += std::size_t(n);
    }
}

void writeAll(int fd, const std::vector<ByteView>& pieces)
{
    for (const ByteView& piece : pieces)
        writeAll(fd, piece);
}

// Writes `pieces` over the file at `target` itself, which a rename cannot
// replace (a file mounted there): a failure leaves it part written.
void writeInPlace(const std::string& target, const std::vector<ByteView>& pieces)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throwSystemError(errno);
    try {
        writeAll(fd, pieces);
        if (::fdatasync(fd) != 0)
            throwSystemError(errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throwSystemError(errno);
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

// The new file. Where the file system allows, it has no name while it is
// written, so nothing of it stays when the process ends meanwhile; else it
// has a name beside the old file. Gone again unless it was put in place.
class NewFile {
public:
    explicit NewFile(std::string target) : target_(std::move(target))
    {
        const fs::path folder = fs::path(target_).parent_path();
        if (unnamedFilesTried())
            fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
            std::string name = nameBeside(target_);
            const bool made = makeName(name, [&] {
                fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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

} // namespace

std::string fileReplacedBy(const std::string& path)
{
    fs::path file = path;
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat status{};
        if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        std::error_code error;
        const fs::path to = fs::read_symlink(file, error);
        if (error)
            break;
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    std::error_code error;
    const fs::path folder = fs::canonical(file.parent_path().empty() ? "." : file.parent_path(), error);
    return error ? file.string() : (folder / file.filename()).string();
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
        NewFile file(target);
        if (replaces)
            takeOwnerAndMode(file.fd(), old);
        writeAll(file.fd(), pieces);
        const auto step = [&] { file.putInPlace(pieces); };
        if (!putInPlace)
            step();
        else if (!putInPlace(step))
            throw std::runtime_error("cannot write " + path + ": the write was called off");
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

} // namespace Norvo::Pictures
