#include "tools/pictures/replace_file.h"

#include <cerrno>
#include <filesystem>
#include <random>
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

[[noreturn]] void throwSystemError(int error) { throw std::system_error(error, std::generic_category()); }

// `target`, a dot and eight random letters and digits.
std::string nameBeside(const std::string& target)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string name = target + ".";
    for (int i = 0; i < 8; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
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

// The new file. Where the file system allows, it has no name while it is
// written, so nothing of it stays when the process ends meanwhile; else it
// has a name beside the old file. Gone again unless it was put in place.
class NewFile {
public:
    explicit NewFile(std::string target) : target_(std::move(target))
    {
        const fs::path folder = fs::path(target_).parent_path();
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
            std::string name = nameBeside(target_);
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                name_ = std::move(name);
            else if (errno != EEXIST)
                throwSystemError(errno);
        }
        if (fd_ < 0)
            throwSystemError(EEXIST);
    }
    ~NewFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return fd_; }

    // On disk, closed, then renamed over the old file.
    void putInPlace()
    {
        if (::fdatasync(fd_) != 0)
            throwSystemError(errno);
        for (int attempt = 0; name_.empty() && attempt < kNameAttempts; ++attempt) {
            std::string name = nameBeside(target_);
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                name_ = std::move(name);
            else if (errno != EEXIST)
                throwSystemError(errno);
        }
        if (name_.empty())
            throwSystemError(EEXIST);
        if (::close(std::exchange(fd_, -1)) != 0)
            throwSystemError(errno);
        if (::rename(name_.c_str(), target_.c_str()) != 0)
            throwSystemError(errno);
        name_.clear();
    }

private:
    std::string target_;
    std::string name_; // while it has one and is not in place
    int fd_ = -1;
};

} // namespace

std::string fileReplacedBy(const std::string& path)
{
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    return error ? path : target.string();
}

void replaceFile(const std::string& path, const std::vector<ByteView>& pieces)
{
    const std::string target = fileReplacedBy(path);
    struct stat old{};
    const bool replaces = ::stat(target.c_str(), &old) == 0;
    if (replaces && !S_ISREG(old.st_mode))
        throw std::runtime_error("cannot write " + path + ": it is not a regular file");
    try {
        NewFile file(target);
        if (replaces && ::fchmod(file.fd(), old.st_mode & 07777) != 0)
            throwSystemError(errno);
        for (const ByteView& piece : pieces)
            writeAll(file.fd(), piece);
        file.putInPlace();
    } catch (const std::system_error& e) {
        throw std::runtime_error("cannot write " + path + ": " + e.code().message());
    }
}

} // namespace Norvo::Pictures::Detail
