#pragma once
// A folder with little room, for tests of what a full disk does.

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace Norvo::Test {

// A folder with little room: a memory file system of `megabytes` mounted on
// a new folder in `dir` while this lives. Mounting needs the privilege to;
// mounted() says whether it worked.
class SmallFolder {
public:
    SmallFolder(const TempDir& dir, int megabytes) : path_(dir.file("small"))
    {
        std::filesystem::create_directory(path_);
        const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0700";
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFolder()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallFolder(const SmallFolder&) = delete;
    SmallFolder& operator=(const SmallFolder&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

} // namespace Norvo::Test
