#pragma once
// A user namespace as rootless containers run in (`unshare -U -r`): the
// process's own user and group are root there, and no other id is mapped.

#include "tests/support/as_user.h"
#include "tests/support/temp_dir.h"

#include <initializer_list>
#include <string>

#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace Norvo::Test {

// Makes this process (which must run one thread) the root of a new user
// namespace; false when it may not.
inline bool enterUserNamespace()
{
    const std::string user = "0 " + std::to_string(::geteuid()) + " 1\n";
    const std::string group = "0 " + std::to_string(::getegid()) + " 1\n";
    // A process that changed its ids is not dumpable, which leaves its
    // /proc files root's: it could not write its own maps.
    if (::prctl(PR_SET_DUMPABLE, 1) != 0 || ::unshare(CLONE_NEWUSER) != 0)
        return false;
    writeFile("/proc/self/uid_map", user);
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/gid_map", group);
    return ::getuid() == 0 && ::getgid() == 0;
}

// Whether each of the users `uids` may make a user namespace.
inline bool userNamespacesAllowed(std::initializer_list<uid_t> uids)
{
    for (const uid_t uid : uids)
        if (asUser(uid, [] { return enterUserNamespace() ? 0 : 1; }) != 0)
            return false;
    return true;
}

} // namespace Norvo::Test
