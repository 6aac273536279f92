#pragma once
// Work done as another user, in a child process: for tests of what a user
// other than root may do (root passes every permission check); and what
// another user left for this one to find.

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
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

// A link to `target` that another user (nobody) planted in `folder`, a new
// folder that is sticky and writable by all, as /tmp is: the link's path,
// or empty when this process may not give a link to another user.
inline std::string plantedLink(const std::string& folder, const std::string& target)
{
    std::filesystem::create_directory(folder);
    if (::chmod(folder.c_str(), 01777) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + folder);
    const std::string link = folder + "/planted.png";
    std::filesystem::create_symlink(target, link);
    return ::lchown(link.c_str(), kNobody, kNobody) == 0 ? link : std::string();
}

} // namespace Norvo::Test
