#pragma once
// A single file mounted at another path, as a container's volume is, for
// tests of what a write to such a path does.

#include <string>
#include <sys/mount.h>

namespace Norvo::Test {

// The file `file` mounted (bound) at the file `at` while this lives.
// Mounting needs the privilege to; mounted() says whether it worked.
class BoundFile {
public:
    BoundFile(const std::string& file, const std::string& at) : at_(at)
    {
        mounted_ = ::mount(file.c_str(), at_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BoundFile()
    {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    BoundFile(const BoundFile&) = delete;
    BoundFile& operator=(const BoundFile&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

} // namespace Norvo::Test
