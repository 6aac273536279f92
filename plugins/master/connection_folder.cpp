#include "connection_folder.h"

#include "bridge/log.h"
#include "bridge/pump.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Norvo::Master {
namespace {

constexpr std::size_t kBaseNameLimit = 1023; // the name buffer, without its terminator
constexpr const char* kFolderPrefix = "norvo-";
constexpr std::size_t kUniqueChars = 6;      // what mkdtemp puts in place of "XXXXXX"
constexpr int kCreateAttempts = 8;

std::string errorText(int err) { return std::strerror(err); }

// "norvo-" and six letters or digits, as mkdtemp makes them.
bool isFolderName(const char* name)
{
    const std::size_t prefix = std::strlen(kFolderPrefix);
    if (std::strncmp(name, kFolderPrefix, prefix) != 0 || std::strlen(name) != prefix + kUniqueChars)
        return false;
    for (std::size_t i = prefix; i < prefix + kUniqueChars; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The files a connection folder may hold: the name file and the two pumps.
void unlinkConnectionFiles(int folderFd)
{
    const std::string name = kNameFile;
    for (const std::string& file : {name + VRPC::kMasterToSlaveSuffix, name + VRPC::kSlaveToMasterSuffix, name})
        ::unlinkat(folderFd, file.c_str(), 0);
}

// Whether the folder `name` in `parentFd` is this user's connection folder
// whose master is gone; removes it then. A folder without a name file is
// either one whose creator has not made it yet, and then empty (removing it
// makes that creator start over), or one whose name file went before a pump
// that could not be removed: either way it is removed when nothing else is
// in it.
bool removeIfStale(int parentFd, const char* name)
{
    const int folderFd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return false; // not a folder, or a link
    struct stat st{};
    if (::fstat(folderFd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(folderFd);
        return false;
    }
    // Non-blocking: opening something planted in place of the file (a pipe)
    // must not hang this connection.
    const int lockFd = ::openat(folderFd, kNameFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool stale = false;
    if (lockFd < 0) {
        stale = errno == ENOENT;
    } else {
        struct stat ls{};
        stale = ::fstat(lockFd, &ls) == 0 && S_ISREG(ls.st_mode) && ls.st_uid == ::geteuid() &&
                ::flock(lockFd, LOCK_EX | LOCK_NB) == 0;
    }
    bool removed = false;
    if (stale) {
        unlinkConnectionFiles(folderFd);
        removed = ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
    }
    if (lockFd >= 0)
        ::close(lockFd); // the lock goes after the files
    ::close(folderFd);
    return removed;
}

} // namespace

std::string sharedFolderParent(const EnvironmentLookup& env)
{
    std::string dir = "/tmp/";
    for (const char* name : {"NORVO_RPC_DIR", "TMPDIR", "TMP", "TEMP"}) {
        if (const char* value = env(name)) {
            dir = value;
            break;
        }
    }
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir;
}

ConnectionFolder ConnectionFolder::create(std::string parent)
{
    const std::size_t added = std::strlen(kFolderPrefix) + kUniqueChars + 1 + std::strlen(kNameFile);
    if (parent.size() + added > kBaseNameLimit) {
        VRPC::warnLog("sharedName() : folder name too long, using /tmp/\n");
        parent = "/tmp/";
    }
    const std::string where = parent.empty() ? "." : parent;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // mkdtemp makes the folder exclusively, owner-only.
        std::string folder = parent + kFolderPrefix + std::string(kUniqueChars, 'X');
        if (!::mkdtemp(folder.data()))
            throw std::runtime_error("cannot make a folder for the connection in \"" + where +
                                     "\": " + errorText(errno));
        ConnectionFolder made;
        made.folder_ = folder;
        made.baseName_ = folder + "/" + kNameFile;
        const int fd = ::open(made.baseName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == ENOENT)
                continue; // another master's clean-up took the empty folder
            const int err = errno;
            ::rmdir(folder.c_str());
            throw std::runtime_error("cannot create \"" + made.baseName_ + "\": " + errorText(err));
        }
        // Another master's clean-up may have found the name file before it
        // was locked: it then holds the lock, or has removed the file and
        // will remove the folder. Start over with a new folder.
        struct stat st{};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        made.lockFd_ = fd;
        return made;
    }
    throw std::runtime_error("cannot make a folder for the connection in \"" + where +
                             "\": it was taken away repeatedly");
}

ConnectionFolder::ConnectionFolder(ConnectionFolder&& other) noexcept
    : folder_(std::move(other.folder_)),
      baseName_(std::move(other.baseName_)),
      lockFd_(std::exchange(other.lockFd_, -1))
{
}

ConnectionFolder& ConnectionFolder::operator=(ConnectionFolder&& other) noexcept
{
    if (this != &other) {
        remove();
        folder_ = std::move(other.folder_);
        baseName_ = std::move(other.baseName_);
        lockFd_ = std::exchange(other.lockFd_, -1);
    }
    return *this;
}

void ConnectionFolder::remove() noexcept
{
    if (lockFd_ < 0)
        return;
    const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd >= 0) {
        unlinkConnectionFiles(folderFd);
        ::close(folderFd);
    }
    if (::rmdir(folder_.c_str()) == 0)
        VRPC::traceLog("Successfully removed %s\n", folder_.c_str());
    else
        VRPC::warnLog("Can't remove %s: %s\n", folder_.c_str(), errorText(errno).c_str());
    ::close(lockFd_);
    lockFd_ = -1;
}

int removeStaleFolders(const std::string& parent)
{
    const int parentFd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return 0;
    const int listFd = ::dup(parentFd);
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(parentFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(list)) {
        if (isFolderName(entry->d_name) && removeIfStale(parentFd, entry->d_name)) {
            VRPC::traceLog("Removed the stale connection folder %s%s\n", parent.c_str(), entry->d_name);
            ++removed;
        }
    }
    ::closedir(list);
    ::close(parentFd);
    return removed;
}

} // namespace Norvo::Master
