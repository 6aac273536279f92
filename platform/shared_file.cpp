/*
 * Owns one file descriptor and, after map(), a shared read-write mapping of the whole file, in a
 * move-only object. create() makes a new file and reserves its size. open() checks an existing
 * file and takes its size from fstat. Either one must be followed by map() before data() returns
 * anything but null. close() unmaps before it closes the descriptor, and it runs from the
 * destructor and from move assignment, so whichever object holds the resources last releases them.
 */
#include "shared_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Norvo::Platform {
namespace {

// Builds the action, the quoted path and the text for the error number, in the form: cannot open
// shared file "/x": No such file or directory.
std::string describe(const char* what, const std::string& path, int err)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(err);
}

} // namespace

SharedFile::SharedFile(int fd, std::size_t size, std::string path)
    : fd_(fd), size_(size), path_(std::move(path))
{
}

// Leaves `other` with fd -1, size 0 and no mapping, so its destructor's close() does nothing.
SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      path_(std::move(other.path_))
{
}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept
{
    if (this != &other) {
        // This object's own mapping and descriptor are released first, because after the exchanges
        // below nothing would refer to them.
        close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        data_ = std::exchange(other.data_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

SharedFile::~SharedFile() { close(); }

SharedFile SharedFile::create(const std::string& path, std::size_t size)
{
    int fd;
    // Only EINTR, a signal arriving before open completes, is retried; any other error is reported
    // at once.
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw SharedFileError(describe("cannot create shared file", path, errno));
    // The object owns the descriptor from here on, so any later exit from this function closes it.
    SharedFile file(fd, size, path);
    // posix_fallocate reports its error as the return value, not in errno.
    int err;
    // Besides reserving blocks, posix_fallocate grows the file to `size`, so a later open() sees
    // the full length through fstat.
    do {
        err = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    } while (err == EINTR);
    // A failed reservation is not left behind as a half-made file, because O_EXCL would then make
    // every later create of the same path fail with EEXIST. The unlink's own result is ignored.
    if (err != 0) {
        file.close();
        removeFile(path);
        throw SharedFileError(describe("cannot reserve space for shared file", path, err));
    }
    return file;
}

SharedFile SharedFile::open(const std::string& path)
{
    int fd;
    do {
        // Without O_CREAT the file must already exist. O_NOFOLLOW makes a symbolic link in the
        // last path component fail with ELOOP, which gets its own message below.
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP)
            throw SharedFileError("refusing shared file \"" + path + "\": it is a symbolic link");
        throw SharedFileError(describe("cannot open shared file", path, errno));
    }
    // The size stays 0 until the checks pass, and each throw below closes the descriptor through
    // the object's destructor.
    SharedFile file(fd, 0, path);
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        throw SharedFileError(describe("cannot examine shared file", path, errno));
    if (!S_ISREG(st.st_mode))
        throw SharedFileError("refusing shared file \"" + path + "\": not a regular file");
    // Compared with the effective user, who owns the files create() makes; a file of another user
    // is refused even if its mode lets this process open it.
    if (st.st_uid != ::geteuid())
        throw SharedFileError("refusing shared file \"" + path + "\": owned by another user");
    // An empty file is accepted here; only map() refuses it.
    file.size_ = static_cast<std::size_t>(st.st_size);
    return file;
}

void SharedFile::map()
{
    // Calling map() again does nothing, so a pointer handed out earlier stays valid.
    if (data_)
        return;
    // mmap rejects a zero length, so an empty file is refused here with a message that names it.
    if (size_ == 0)
        throw SharedFileError("cannot map empty shared file \"" + path_ + "\"");
    // MAP_SHARED makes writes through this mapping visible to every other process that maps the
    // same file.
    void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED)
        throw SharedFileError(describe("cannot map shared file", path_, errno));
    data_ = p;
}

void SharedFile::close() noexcept
{
    // munmap is given size_, the same length map() used; size_ does not change while a mapping is
    // held.
    if (data_) {
        ::munmap(data_, size_);
        data_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int removeFile(const std::string& path)
{
    // Any failure other than EINTR, ENOENT included, returns its errno; 0 means the name is gone.
    while (::unlink(path.c_str()) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace Norvo::Platform
