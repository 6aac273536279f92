#pragma once
// This process out of file descriptors (EMFILE) while it lives: it can open
// nothing, /proc files included.

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace Norvo::Test {

class DescriptorsUsedUp {
public:
    DescriptorsUsedUp()
    {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        rlimit fewer = before_;
        fewer.rlim_cur = 512; // far below the usual limits, so that filling it is quick
        ::setrlimit(RLIMIT_NOFILE, &fewer);
        for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;)
            fds_.push_back(fd);
        full_ = errno == EMFILE;
    }
    ~DescriptorsUsedUp()
    {
        for (int fd : fds_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

    // Whether every descriptor is taken.
    bool full() const { return full_; }

private:
    rlimit before_{};
    std::vector<int> fds_;
    bool full_ = false;
};

} // namespace Norvo::Test
