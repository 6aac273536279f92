#pragma once
// A disk that answers slowly, as a busy, failing or remote one does: a file
// of its own on a disk (not in memory), whose reads, for the processes put
// in a control group of its own, are held to a rate. Read past the page
// cache (readTheDisk in tests/support/hung.h), each read waits in the
// kernel until the disk has sent its bytes.

#include "tests/support/control_group.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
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
        file_ = folder + "/linecast-slow-disk-" + std::to_string(::getpid());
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
            return;
        }
        group_.emplace(ControlGroup::Version::Second, "io");
        ready_ = group_->made() && group_->write("io.max", device + " rbps=" + rate);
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
    static uint64_t bytesAskedFor(int pid)
    {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        for (std::string key; io >> key;) {
            uint64_t value = 0;
            io >> value;
            if (key == "read_bytes:")
                return value;
        }
        return 0;
    }

private:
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

} // namespace Norvo::Test
