#pragma once
// Bytes whose reader can be held in the middle: a write from them waits at
// their second part until the test lets it go, for tests of what a write in
// progress shows and leaves.

#include "tools/pictures/byte_view.h"

#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Norvo::Test {

// A page of `front` bytes, then one page of `back` bytes. Once paused, the
// back page is missing, and whatever reads it (a write() from it, in the
// kernel) waits until it is let go: the system's user fault handling
// (userfaultfd) serves its faults, here never until then. A process that
// may not handle them (available() false) reads through.
class PausedBytes {
public:
    PausedBytes(unsigned char front, unsigned char back) : page_(std::size_t(::sysconf(_SC_PAGESIZE)))
    {
        void* memory = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        bytes_ = memory == MAP_FAILED ? nullptr : static_cast<unsigned char*>(memory);
        if (bytes_) {
            std::memset(bytes_, front, page_);
            std::memset(bytes_ + page_, back, page_);
        }
    }
    ~PausedBytes()
    {
        letGo();
        if (bytes_)
            ::munmap(bytes_, 2 * page_);
    }
    PausedBytes(const PausedBytes&) = delete;
    PausedBytes& operator=(const PausedBytes&) = delete;

    Pictures::Detail::ByteView front() const { return {bytes_, page_}; }
    Pictures::Detail::ByteView back() const { return {bytes_ + page_, page_}; }

    // Drops the back page, so that its next reader waits. False when this
    // process may not handle its faults.
    bool pause()
    {
        letGo();
        // Without O_NONBLOCK, poll() says only that it may not be polled.
        faults_ = static_cast<int>(::syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
        uffdio_api api{};
        api.api = UFFD_API;
        uffdio_register range{};
        range.range = {reinterpret_cast<unsigned long long>(bytes_ + page_), page_};
        range.mode = UFFDIO_REGISTER_MODE_MISSING;
        if (!bytes_ || faults_ < 0 || ::ioctl(faults_, UFFDIO_API, &api) != 0 ||
            ::madvise(bytes_ + page_, page_, MADV_DONTNEED) != 0 || ::ioctl(faults_, UFFDIO_REGISTER, &range) != 0) {
            letGo();
            return false;
        }
        return true;
    }

    // Waits until a reader waits at the back page; false after `seconds`.
    bool readerWaits(int seconds = 30) const
    {
        pollfd p{faults_, POLLIN, 0};
        return faults_ >= 0 && ::poll(&p, 1, seconds * 1000) == 1 && (p.revents & POLLIN);
    }

    // Lets the reader go on: it reads the back page as zeros.
    void letGo()
    {
        if (faults_ >= 0)
            ::close(faults_);
        faults_ = -1;
    }

private:
    std::size_t page_;
    unsigned char* bytes_ = nullptr;
    int faults_ = -1;
};

} // namespace Norvo::Test
