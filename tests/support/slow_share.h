#pragma once
// A network share that answers slowly, or stops answering: a file system of
// its own (FUSE), served by a thread of the test process, that holds one
// file, "data", of `size` bytes. Its reads are answered at a rate; once it
// has sent `answered` bytes, it takes every request and answers none, as a
// hung server does: a thread that waits for such an answer is not let go
// even by a kill. Ending the share (its destructor) unmounts it and cuts the
// connection, which ends every wait for it.

#include "tests/support/temp_dir.h"
#include "tests/support/undone_at_quick_exit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <limits>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Norvo::Test {

class SlowShare {
public:
    // How a reader's calls reach the server: through the page cache (read
    // ahead, and what a mapping's pages are brought in by), or each call on
    // its own, as many network file systems do.
    enum class Reads { Cached, Direct };

    // ready() is false when this process may not mount such a file system.
    SlowShare(uint64_t bytesPerSecond, Reads reads, uint64_t size = 1ULL << 30,
              uint64_t answered = std::numeric_limits<uint64_t>::max())
        : rate_(bytesPerSecond), direct_(reads == Reads::Direct), size_(size), answered_(answered)
    {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0)
            return;
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=" +
                                    std::to_string(::getuid()) + ",group_id=" + std::to_string(::getgid());
        if (::mount("linecast-share", dir_.path().c_str(), "fuse.linecast-share", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        mounted_ = true;
        Mounts::add(dir_.path());
        server_ = std::thread([this] { serve(); });
    }
    ~SlowShare()
    {
        done_ = true;
        if (server_.joinable())
            server_.join();
        if (mounted_) {
            ::umount2(dir_.path().c_str(), MNT_DETACH);
            Mounts::remove(dir_.path());
        }
        if (fd_ >= 0)
            ::close(fd_); // cuts the connection: every wait on it ends
    }
    SlowShare(const SlowShare&) = delete;
    SlowShare& operator=(const SlowShare&) = delete;

    bool ready() const { return mounted_; }
    std::string file() const { return dir_.file("data"); }
    // How many requests it has taken and not answered (nor will).
    int unanswered() const { return unanswered_.load(); }

private:
    // Unmounts a share at once, for a program that ends at once: the end of
    // the program cuts its connection.
    static void unmountAtOnce(const std::string& path) { ::umount2(path.c_str(), MNT_DETACH); }
    using Mounts = UndoneAtQuickExit<unmountAtOnce>;

    static constexpr uint64_t kRoot = FUSE_ROOT_ID;
    static constexpr uint64_t kFile = 2;

    fuse_attr attrOf(uint64_t node) const
    {
        fuse_attr a{};
        a.ino = node;
        a.nlink = node == kRoot ? 2 : 1;
        a.mode = node == kRoot ? (S_IFDIR | 0755) : (S_IFREG | 0444);
        a.size = node == kRoot ? 0 : size_;
        a.blocks = (a.size + 511) / 512;
        a.blksize = 4096;
        return a;
    }

    void answer(uint64_t unique, int error, const void* data = nullptr, std::size_t length = 0)
    {
        fuse_out_header head{};
        head.len = static_cast<uint32_t>(sizeof head + length);
        head.error = -error;
        head.unique = unique;
        iovec parts[2] = {{&head, sizeof head}, {const_cast<void*>(data), length}};
        [[maybe_unused]] const ssize_t n = ::writev(fd_, parts, length ? 2 : 1);
    }
    template <typename T>
    void answer(uint64_t unique, const T& out)
    {
        answer(unique, 0, &out, sizeof out);
    }

    void serve()
    {
        std::vector<char> buffer(kMaxWrite + 4096);
        std::vector<char> data(kMaxWrite, 'x');
        uint64_t sent = 0;
        while (!done_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT))
                continue;
            if (n < static_cast<ssize_t>(sizeof(fuse_in_header)))
                return; // unmounted
            fuse_in_header in;
            std::memcpy(&in, buffer.data(), sizeof in);
            const char* arg = buffer.data() + sizeof in;
            switch (in.opcode) {
            case FUSE_INIT: {
                fuse_init_in init;
                std::memcpy(&init, arg, std::min(sizeof init, static_cast<std::size_t>(n) - sizeof in));
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                out.minor = std::min<uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
                out.max_readahead = init.max_readahead;
                out.max_background = 16;
                out.congestion_threshold = 12;
                out.max_write = kMaxWrite;
                out.time_gran = 1;
                answer(in.unique, out);
                continue;
            }
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
            case FUSE_INTERRUPT: // a hung server hears nothing; a slow one answers soon anyway
                continue;
            default:
                break;
            }
            if (sent >= answered_) {
                ++unanswered_; // taken, never answered
                continue;
            }
            switch (in.opcode) {
            case FUSE_LOOKUP: {
                if (in.nodeid != kRoot || std::strcmp(arg, "data") != 0) {
                    answer(in.unique, ENOENT);
                    break;
                }
                fuse_entry_out out{};
                out.nodeid = kFile;
                out.generation = 1;
                out.entry_valid = out.attr_valid = 3600;
                out.attr = attrOf(kFile);
                answer(in.unique, out);
                break;
            }
            case FUSE_GETATTR: {
                fuse_attr_out out{};
                out.attr_valid = 3600;
                out.attr = attrOf(in.nodeid);
                answer(in.unique, out);
                break;
            }
            case FUSE_OPEN: {
                fuse_open_out out{};
                out.fh = 1;
                out.open_flags = direct_ ? FOPEN_DIRECT_IO : 0;
                answer(in.unique, out);
                break;
            }
            case FUSE_READ: {
                fuse_read_in read;
                std::memcpy(&read, arg, sizeof read);
                const uint64_t length =
                    read.offset >= size_ ? 0 : std::min<uint64_t>({read.size, size_ - read.offset, kMaxWrite});
                // At the share's rate: the time its bytes take, then the answer.
                std::this_thread::sleep_for(std::chrono::nanoseconds(length * 1000000000ULL / rate_));
                sent += length;
                if (sent > answered_) {
                    ++unanswered_;
                    continue;
                }
                answer(in.unique, 0, data.data(), length);
                break;
            }
            case FUSE_FLUSH:
            case FUSE_RELEASE:
                answer(in.unique, 0);
                break;
            default:
                answer(in.unique, ENOSYS);
                break;
            }
        }
    }

    static constexpr uint32_t kMaxWrite = 128 * 1024;

    const uint64_t rate_;
    const bool direct_;
    const uint64_t size_;
    const uint64_t answered_;
    std::atomic<int> unanswered_{0};
    TempDir dir_;
    int fd_ = -1;
    bool mounted_ = false;
    std::atomic<bool> done_{false};
    std::thread server_;
};

// Reads the share's file at `path` from its start, over and over, until
// `until`: with read calls of 4 MiB, or by touching each page of a mapping
// of it (each brought in from the share as it is touched). Ends the program
// with 6 when the file cannot be read so.
enum class ShareReads { Calls, MappedPages };
inline void readTheShare(const std::string& path, ShareReads how, std::chrono::steady_clock::time_point until)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0)
        std::_Exit(6);
    const auto size = static_cast<std::size_t>(st.st_size);
    if (how == ShareReads::Calls) {
        std::vector<char> buffer(4 << 20);
        for (off_t at = 0; std::chrono::steady_clock::now() < until;) {
            const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
            if (n <= 0)
                std::_Exit(6);
            at = (at + n) % static_cast<off_t>(size);
        }
    } else {
        auto* pages = static_cast<const volatile char*>(::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
        if (pages == MAP_FAILED)
            std::_Exit(6);
        const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        for (std::size_t at = 0; std::chrono::steady_clock::now() < until; at = (at + pageSize) % size)
            (void)pages[at];
        ::munmap(const_cast<char*>(pages), size);
    }
    ::close(fd);
}

} // namespace Norvo::Test
