#pragma once
// Work done as another user, in a child process: for tests of what a user
// other than root may do (root passes every permission check).

#include <functional>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Norvo::Test {

constexpr uid_t kNobody = 65534;

// Runs `work` in a child process as the user `uid`, whose group is the
// number too, and returns what it returns (0 to 255) as the child's exit
// status; -1 when the child could not become that user (this process may
// not) or did not end by returning.
inline int asUser(uid_t uid, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(255);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace Norvo::Test
