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
    // The slave's check that the master's process still runs.
    std::chrono::milliseconds peerWatch{3000};
    // Retries of a shared file whose removal failed.
    std::chrono::milliseconds eraserRetry{500};
    std::chrono::milliseconds eraserDeadline{10000};
};

// The process's settings; change them only while no broker exists.
BridgeTimeouts& bridgeTimeouts();

} // namespace Norvo::VRPC
