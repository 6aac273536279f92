#pragma once
// A disk that answers slowly, as a busy, failing or remote one does: a file
// of its own on a disk (not in memory), whose reads, for the processes put
// in a control group of its own, are held to a rate. Read past the page
// cache (readTheDisk in tests/support/hung.h), each read waits in the
// kernel until the disk has sent its bytes.

#include "tests/support/control_group.h"
#include "tests/support/proc_stat.h"
#include "tests/support/program_mark.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Norvo::Test {

class SlowDisk {
public:
    // Reads held to `bytesPerSecond`. ready() is false when the machine has
    // no control of disk rates, this process may not use it, or no folder of
    // this test is on a disk.
    explicit SlowDisk(uint64_t bytesPerSecond)
    {
        const std::string folder = diskFolder();
        if (folder.empty())
            return;
        file_ = folder + "/linecast-slow-disk-" + programMark();
        {
            std::ofstream out(file_, std::ios::binary);
            const std::vector<char> block(1 << 20, 'x');
            for (int i = 0; i < 4; ++i)
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        struct stat st{};
        if (::stat(file_.c_str(), &st) != 0)
            return;
        const std::string device = wholeDisk(st.st_dev);
        const std::string rate = std::to_string(bytesPerSecond);
        group_.emplace(ControlGroup::Version::First, "blkio");
        if (group_->made()) {
            ready_ = group_->write("blkio.throttle.read_bps_device", device + " " + rate);
        } else {
            group_.emplace(ControlGroup::Version::Second, "io");
            ready_ = group_->made() && group_->write("io.max", device + " rbps=" + rate);
        }
        ready_ = ready_ && writtenOut(file_);
    }
    ~SlowDisk()
    {
        if (!file_.empty())
            ::unlink(file_.c_str());
    }
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    bool ready() const { return ready_; }
    // The file to read.
    const std::string& file() const { return file_; }
    // Puts the process `pid` (its threads, and those it makes later) on it.
    bool add(int pid) const { return ready_ && group_->add(pid); }

    // How many bytes the process `pid` has asked a disk for so far.
    static uint64_t bytesAskedFor(int pid) { return ioCount(pid, "read_bytes:"); }
    // How many bytes the read calls of the process `pid` have returned so far.
    static uint64_t bytesReadByCalls(int pid) { return ioCount(pid, "rchar:"); }

private:
    // The count `key` of the process `pid`'s io file.
    static uint64_t ioCount(int pid, const std::string& key)
    {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        for (std::string name; io >> name;) {
            uint64_t value = 0;
            io >> value;
            if (name == key)
                return value;
        }
        return 0;
    }

    // Writes out the file at `path` before it is read: a read of a block
    // still to be written out would first wait for that, and only then for
    // the disk. So is all else written to its file system so far: a read
    // waits behind the writes queued before it, and those of what a build
    // has just written (gigabytes, written out minutes later) would draw
    // out a read's wait by seconds.
    static bool writtenOut(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool done = ::syncfs(fd) == 0;
        ::close(fd);
        return done;
    }

    // The temporary folder where it is on a disk, else this program's own.
    static std::string diskFolder()
    {
        for (const std::filesystem::path& folder :
             {std::filesystem::temp_directory_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path()}) {
            struct statfs fs{};
            if (::statfs(folder.c_str(), &fs) == 0 && fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC)
                return folder.string();
        }
        return {};
    }
    // "major:minor" of the disk that holds the device `device` (a partition
    // is held to a rate through its disk).
    static std::string wholeDisk(dev_t device)
    {
        const std::string name = std::to_string(major(device)) + ":" + std::to_string(minor(device));
        const std::string block = "/sys/dev/block/" + name;
        if (!std::filesystem::exists(block + "/partition"))
            return name;
        std::ifstream disk(block + "/../dev");
        std::string whole;
        disk >> whole;
        return whole.empty() ? name : whole;
    }

    std::optional<ControlGroup> group_;
    std::string file_;
    bool ready_ = false;
};

// Starts a thread that reads `bytes` of the slow disk's file at `path` in
// one call, past the page cache, and then sleeps for the rest of the
// program's life; returns once the thread waits in the kernel for the disk.
// Ends the program with 6 when the file cannot be read so.
inline void startReadBehind(const std::string& path, std::size_t bytes)
{
    std::atomic<pid_t> reader{0};
    std::thread([&reader, path, bytes] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
        void* block = nullptr;
        if (fd < 0 || ::posix_memalign(&block, 4096, bytes) != 0)
            std::_Exit(6);
        reader = static_cast<pid_t>(::syscall(SYS_gettid));
        if (::pread(fd, block, bytes, 0) != static_cast<ssize_t>(bytes))
            std::_Exit(6);
        for (;;)
            ::pause();
    }).detach();
    while (reader == 0 || procStat(reader).state != 'D')
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace Norvo::Test
