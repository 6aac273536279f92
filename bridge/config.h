#pragma once
// The bridge's waits. The defaults are the protocol's; tests shorten them
// before they create a broker.

#include <chrono>

namespace Norvo::VRPC {

struct BridgeTimeouts {
    // Deadline of every wait on a pump semaphore.
    std::chrono::milliseconds semaphoreWait{60000};
    // Longest sleep inside a semaphore wait before its conditions are
    // re-checked; also the slice of a reply wait that has a time-out or an
    // abort check.
    std::chrono::milliseconds waitSlice{100};
    // A reply wait with neither time-out nor abort check re-checks its peer
    // this often.
    std::chrono::milliseconds replySlice{5000};
    // The receiver's longest sleep while no message comes: a message and a
    // shut-down wake it, and so does a request for room; only such a
    // request that comes just as it falls asleep waits this long. An idle
    // end of the bridge thus takes no processor at all.
    std::chrono::milliseconds receiverSlice{5000};
    // A master's send gives up on a peer that has stayed stopped (by a
    // signal) this long: a user's stop and continue passes unharmed.
    std::chrono::milliseconds stoppedGrace{2000};
    // A bounded send gives up on a peer that has done no work for this long
    // of the time it was free to run (not stopped) while the send waits for
    // its answer, and so does a send on the peer's clock while it waits for
    // the slot. A peer at work on a request runs, or waits on a run queue
    // when the machine is busy; a deadlocked one, or one stuck in the
    // kernel, runs but the crumbs of its idle loops (about a thousandth of
    // the time), and on a busy machine their waits for a processor are no
    // work (platform/process_activity.h). Less than a tenth of the grace's
    // length of work counts as none; nothing is judged while a thread's work
    // is held up by a busy machine.
    std::chrono::milliseconds idleGrace{10000};
    // The slave's check that the master's process still runs.
    std::chrono::milliseconds peerWatch{3000};
    // Retries of a shared file whose removal failed.
    std::chrono::milliseconds eraserRetry{500};
    std::chrono::milliseconds eraserDeadline{10000};
};

// The process's settings; change them only while no broker exists.
BridgeTimeouts& bridgeTimeouts();

} // namespace Norvo::VRPC
