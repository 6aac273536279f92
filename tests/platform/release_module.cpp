// A module with the platform layer linked in, loaded and unloaded by a test
// the way a host loads a plug-in: it lets go of a child that goes on
// running, so its reaper still waits for that child when the module goes.

#include "platform/process.h"

extern "C" __attribute__((visibility("default"))) int releaseRunningChild(const char* program)
{
    auto child = Norvo::Platform::ChildProcess::start(program, {"sleep"});
    const int pid = child.pid();
    child.release();
    return pid;
}
