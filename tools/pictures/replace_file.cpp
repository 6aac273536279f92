#include "tools/pictures/replace_file.h"

#include "tools/pictures/target_file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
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

// How many names beside the old file are tried for the new one.
constexpr int kNameAttempts = 100;
// What the new file's name adds to the old one's: a dot and eight letters.
constexpr std::size_t kNameSuffix = 9;

// A test seam: set, the new file is made with a name from the start, as on a
// file system without unnamed files.
bool unnamedFilesTried() { return !std::getenv("LINECAST_TEST_NO_TMPFILE"); }

// The name `name` with a dot and eight random letters and digits, cut where
// that would make it longer than a name may be.
std::string nameBeside(const std::string& name)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string beside = name.substr(0, std::size_t(NAME_MAX) - kNameSuffix) + ".";
    for (int i = 0; i < 8; ++i)
        beside += kLetters[random() % (sizeof kLetters - 1)];
    return beside;
}

// A name in a folder, open as a place (the write that made the name keeps
// the folder open while the name is noted).
using NameIn = std::pair<int, std::string>;

// The names of the new files beside the files they replace, from the moment
// each is made until it is renamed or removed, for a process that ends at
// once (removeUnfinishedFiles). Kept while the process lives.
struct NewNames {
    std::timed_mutex mutex;
    std::set<NameIn> names;
    bool removed = false; // by removeUnfinishedFiles: no name is made any more
};

NewNames& newNames()
{
    static NewNames* const names = new NewNames;
    return *names;
}

// Gives a new file the name `name` by `make` (false when the name is taken)
// and notes it at once, in one step for removeUnfinishedFiles.
bool makeName(const NameIn& name, const std::function<bool()>& make)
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
void dropName(const NameIn& name, bool remove)
{
    NewNames& names = newNames();
    const std::lock_guard<std::timed_mutex> lock(names.mutex);
    if (remove)
        ::unlinkat(name.first, name.second.c_str(), 0);
    names.names.erase(name);
}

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

// Writes `pieces` over the file `target` itself, which keeps its name,
// owner and mode: room for them is taken first, so that a full disk leaves
// the file as it was; a failure after that leaves it part written (Damaged),
// and while it is written it is in the record of files part written.
void writeInPlace(const TargetFile& target, const std::vector<ByteView>& pieces)
{
    Descriptor file = openToWrite(target);
    struct stat old{};
    if (::fstat(file.get(), &old) != 0)
        throwSystemError(errno);
    if (!S_ISREG(old.st_mode))
        throwSystemError(EINVAL);
    reserveRoom(file.get(), old.st_size, pieces);
    const PartWrittenWhile partWritten(target.path);
    try {
        writeAllAt(file.get(), pieces, 0);
        if (::ftruncate(file.get(), lengthOf(pieces)) != 0 || ::fdatasync(file.get()) != 0)
            throwSystemError(errno);
        file.close();
    } catch (const std::system_error& e) {
        throw Damaged(e);
    }
}

// Gives the new file `fd` the owner and mode of the file `old` it replaces
// (its owner first, as a change of owner would clear the set-id bits of its
// mode) and returns true; or returns false, changing nothing, where this
// process may not give that owner: another user's file or group to a user
// other than root (EPERM), and in a user namespace ids not mapped there
// (EINVAL). Replacing the file would then lose its owner.
bool takeOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno == EPERM || errno == EINVAL)
            return false;
        throwSystemError(errno);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        throwSystemError(errno);
    return true;
}

// Makes the file `target` names, a new one, where it is, and writes `pieces`
// over it in place: in an append-only folder, where no other name could be
// removed again, on a file system without unnamed files. A failure leaves
// it part written, as a write in place does.
void makeInPlace(const TargetFile& target, const std::vector<ByteView>& pieces)
{
    Descriptor(::openat(target.folder.get(), target.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666))
        .close();
    writeInPlace(target, pieces);
}

// The new file in the folder of `target` (a named one), made with `mode`
// (which the file mask narrows). Where the file system allows, it has no
// name while it is written, so nothing of it stays when the process ends
// meanwhile; else it has a name beside the old file. Gone again unless it
// was put in place. `atItsName`: it is given only its own name, that of a
// file still to be made, at once (in an append-only folder, where a name
// beside it could not be removed); only an unnamed one is made, else
// ENOTSUP is thrown.
class NewFile {
public:
    NewFile(const TargetFile& target, ::mode_t mode, bool atItsName)
        : target_(target), folder_(target.folder.get()), atItsName_(atItsName)
    {
        if (unnamedFilesTried())
            fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ < 0 && atItsName_)
            throwSystemError(ENOTSUP);
        for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
            NameIn name{folder_, nameBeside(target_.name)};
            const bool made = makeName(name, [&] {
                fd_ = ::openat(folder_, name.second.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               mode);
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
        if (!name_.second.empty())
            dropName(name_, true);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return fd_; }

    // On disk, closed, then renamed over the old file; where the old file
    // cannot be replaced by a rename (a file mounted there, or a sticky
    // folder that keeps another user's file from being replaced), `pieces`
    // are written into it instead.
    void putInPlace(const std::vector<ByteView>& pieces)
    {
        if (::fdatasync(fd_) != 0)
            throwSystemError(errno);
        const std::string self = pathOfOpenFile(fd_);
        if (atItsName_) {
            if (::linkat(AT_FDCWD, self.c_str(), folder_, target_.name.c_str(), AT_SYMLINK_FOLLOW) != 0)
                throwSystemError(errno);
            if (::close(std::exchange(fd_, -1)) != 0)
                throwSystemError(errno);
            return;
        }
        for (int attempt = 0; name_.second.empty() && attempt < kNameAttempts; ++attempt) {
            NameIn name{folder_, nameBeside(target_.name)};
            const bool made = makeName(name, [&] {
                if (::linkat(AT_FDCWD, self.c_str(), folder_, name.second.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    return true;
                if (errno != EEXIST)
                    throwSystemError(errno);
                return false;
            });
            if (made)
                name_ = std::move(name);
        }
        if (name_.second.empty())
            throwSystemError(EEXIST);
        if (::close(std::exchange(fd_, -1)) != 0)
            throwSystemError(errno);
        if (::renameat(folder_, name_.second.c_str(), folder_, target_.name.c_str()) == 0)
            dropName(std::exchange(name_, {}), false);
        else if (errno == EBUSY || errno == EPERM || errno == EACCES || errno == EINVAL)
            writeInPlace(target_, pieces);
        else
            throwSystemError(errno);
    }

private:
    const TargetFile& target_;
    int folder_;
    bool atItsName_;
    NameIn name_; // while it has one and is not in place
    int fd_ = -1;
};

} // namespace

void replaceFile(const std::string& path, const std::vector<ByteView>& pieces, const PutInPlace& putInPlace)
{
    try {
        const TargetFile target = fileReplacedBy(path);
        // What the kernel's open for writing would refuse is refused before
        // anything is made, and asked again as the drawing is put in place:
        // the file may have changed, or come, meanwhile.
        const auto refuseWhatCannotBeWritten = [&] {
            const std::optional<struct stat> status = statusOf(target);
            if (status && !S_ISREG(status->st_mode))
                throw WriteFailed(path, "it is not a regular file");
            if (const int why = whyNotToWrite(target, status); why != 0)
                throwSystemError(why);
            return status;
        };
        const std::optional<struct stat> old = refuseWhatCannotBeWritten();
        // Until it is whole, the new file is this process's own to read. An
        // open file a special link leads to is written where it is, and so
        // is a file in an append-only folder, where no other name could be
        // removed again; a new one there is named only once it is whole
        // where the file system allows, else made where it is.
        const bool appendOnly = inAppendOnlyFolder(target);
        std::optional<NewFile> file;
        try {
            if (target.named() && !(appendOnly && old))
                file.emplace(target, old ? 0600 : 0666, appendOnly);
        } catch (const std::system_error& e) {
            // No new file in a folder this process may not change: a file
            // it may write is written in place.
            const int why = e.code().value();
            if (!(appendOnly && why == ENOTSUP) && (!old || (why != EACCES && why != EPERM && why != EROFS)))
                throw;
        }
        if (file)
            writeAllAt(file->fd(), pieces, 0);
        const auto step = [&] {
            const std::optional<struct stat> now = refuseWhatCannotBeWritten();
            // A file there is written in place in an append-only folder, and
            // elsewhere where this process may not give the new file its
            // owner, which it keeps so. A file gone meanwhile is made anew,
            // with the mode of the one there before.
            if (file && now && (appendOnly || !takeOwnerAndMode(file->fd(), *now)))
                file.reset();
            else if (file && !now && old && ::fchmod(file->fd(), old->st_mode & 0777) != 0)
                throwSystemError(errno);
            if (file)
                file->putInPlace(pieces);
            else if (now)
                writeInPlace(target, pieces);
            else
                makeInPlace(target, pieces);
        };
        if (!putInPlace)
            step();
        else if (!putInPlace(step))
            throw WriteFailed(path, "the write was called off");
    } catch (const Damaged& e) {
        throw FileDamaged(path, e.code().message());
    } catch (const std::system_error& e) {
        throw WriteFailed(path, e.code().message());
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
    for (const Detail::NameIn& name : names.names)
        ::unlinkat(name.first, name.second.c_str(), 0);
    names.names.clear();
}

std::vector<std::string> filesPartWritten()
{
    Detail::PartWritten& files = Detail::partWritten();
    const std::lock_guard<std::mutex> lock(files.mutex);
    return {files.files.begin(), files.files.end()};
}

} // namespace Norvo::Pictures
