#pragma once
// A user in many groups, as an account joined to a directory may be: every
// /proc status file of its processes' threads lists all its groups, over
// 10 KB for 800 groups with ten-digit ids.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Norvo::Test {

// Puts this process (all its threads) in `count` such groups; false when
// the system refuses (only root may).
inline bool joinManyGroups(int count)
{
    std::vector<gid_t> groups;
    for (int i = 0; i < count; ++i)
        groups.push_back(static_cast<gid_t>(2000000000u + static_cast<unsigned>(i)));
    return ::setgroups(groups.size(), groups.data()) == 0;
}

// Whether a process of this one's may join such groups, as tried in a child.
inline bool mayJoinManyGroups()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(joinManyGroups(1) ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace Norvo::Test
