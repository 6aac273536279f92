#pragma once
// A file mapped whole, read-write and shared between processes.
//
// The creator makes the file exclusively (no symlink followed, owner-only
// mode) and reserves its whole size on disk, so a full disk fails here and
// never later as a bus error on a page of the mapping. The opener refuses a
// symlink, anything but a regular file, and a file of another owner.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Norvo::Platform {

class SharedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SharedFile {
public:
    // Creates `path` anew with `size` zero bytes. Throws SharedFileError.
    static SharedFile create(const std::string& path, std::size_t size);
    // Opens an existing file made by a process of this user. The size is
    // whatever the file holds; map() maps exactly that. Throws SharedFileError.
    static SharedFile open(const std::string& path);

    SharedFile() = default;
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile();

    std::size_t size() const { return size_; }
    // Maps the whole file. Throws SharedFileError.
    void map();
    void* data() const { return data_; }

    // Unmaps and closes; the file itself stays.
    void close() noexcept;

private:
    SharedFile(int fd, std::size_t size, std::string path);

    int fd_ = -1;
    std::size_t size_ = 0;
    void* data_ = nullptr;
    std::string path_;
};

// unlink(2), repeated while interrupted. Returns 0 or the errno value.
int removeFile(const std::string& path);

} // namespace Norvo::Platform
