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
    // A bounded send gives up on a peer that has wanted no processor this
    // long while the send waits for its answer. A peer at work on a request
    // runs, or waits on a run queue when the machine is busy, all the time;
    // a deadlocked one sleeps but for the crumbs of its idle loops (about a
    // thousandth of the time at rest, more on a busy machine, where each of
    // its wakes waits for a processor). Less than a tenth of the grace's
    // length of running and waiting to run counts as none.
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
