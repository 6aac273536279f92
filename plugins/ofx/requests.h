#pragma once
// Requests to the filter application from the OpenFX actions: each one goes
// out only over a live connection and waits for its answer without a time
// limit (the wait ends when the application answers, the bridge shuts or the
// application's process is gone).

#include "bridge/broker.h"
#include "bridge/message.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Norvo::OFX {

// True when the bridge is up and the filter application runs; an application
// that ran and has ended since is started again first. Throws
// std::runtime_error when the application is missing from the bundle.
bool liveConnection();

// Sends one request and returns its reply; an empty reply (type Msg_None)
// when there is no live connection, none came, or `abort` said to stop
// waiting (asked while the request waits for the bridge or its answer).
VRPC::Message request(int32_t type, const void* data, std::size_t length, const VRPC::AbortCheck& abort = {});
inline VRPC::Message request(int32_t type, const std::vector<char>& payload, const VRPC::AbortCheck& abort = {})
{
    return request(type, payload.data(), payload.size(), abort);
}

} // namespace Norvo::OFX
