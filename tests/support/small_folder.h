#pragma once
// Folders of a file system of their own, for tests of what a full disk does
// and of a file system that takes no room in advance.

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace Norvo::Test {

// A file system of `type` mounted with `options` on a new folder `name` in
// `dir` while this lives. Mounting needs the privilege to; mounted() says
// whether it worked.
class MountedFolder {
public:
    MountedFolder(const TempDir& dir, const std::string& name, const char* type, const std::string& options)
        : path_(dir.file(name))
    {
        std::filesystem::create_directory(path_);
        mounted_ = ::mount(type, path_.c_str(), type, 0, options.c_str()) == 0;
    }
    ~MountedFolder()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// A folder with little room: a memory file system of `megabytes`.
class SmallFolder : public MountedFolder {
public:
    SmallFolder(const TempDir& dir, int megabytes)
        : MountedFolder(dir, "small", "tmpfs", "size=" + std::to_string(megabytes) + "m,mode=0700")
    {
    }
};

// A folder on a file system that takes no room in advance: ramfs, which
// has no fallocate.
class NoRoomTakenInAdvance : public MountedFolder {
public:
    explicit NoRoomTakenInAdvance(const TempDir& dir) : MountedFolder(dir, "ramfs", "ramfs", "mode=0700") {}
};

} // namespace Norvo::Test
