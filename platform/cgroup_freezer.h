#pragma once
// Whether a process is frozen with its control group, as a container's
// pause freezes it: its threads do nothing until the group is thawed, and
// even a kill takes effect only then under the first version's freezer.
// The kernel shows such threads waiting in the kernel (first version) or
// asleep (second version), so only the group itself tells.

#include <cstdint>

namespace Norvo::Platform::Detail {

// True while the control group of `pid` is frozen or being frozen: by the
// first version's freezer (its freezer.state, which counts a parent's
// freeze, says "FROZEN" or "FREEZING") or by the second version's (its
// cgroup.events says "frozen 1"). False when neither says so, and when the
// groups cannot be read (no such hierarchy mounted, the group outside this
// process's view of it, no descriptor left).
bool cgroupFrozen(int64_t pid);

} // namespace Norvo::Platform::Detail
