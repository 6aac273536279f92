#pragma once
// Requests to the filter application from the OpenFX actions: each one goes
// out only over a live connection and waits for its answer with an end (the
// application answers, the host aborts, the application dies, stays stopped
// or passes the request's bound; see plugins/master/requests.h).

#include "bridge/broker.h"
#include "bridge/message.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Norvo::OFX {

// True when the bridge is up and the filter application runs; an application
// that has ended or stopped answering since is replaced first, and a failed
// start is tried again once a few seconds have passed
// (Master::connectionForRequest). Throws std::runtime_error when the
// application is missing from the bundle.
bool liveConnection();

// Sends one request and returns its reply, waiting with the bound its kind
// and size call for (Master::request); an empty reply (type Msg_None) when
// there is no live connection, none came, or `abort` said to stop waiting
// (asked while the request waits for the bridge or its answer). Then
// `failure`, when given, holds the user's words for why.
VRPC::Message request(int32_t type, const void* data, std::size_t length, const VRPC::AbortCheck& abort = {},
                      std::string* failure = nullptr);
inline VRPC::Message request(int32_t type, const std::vector<char>& payload, const VRPC::AbortCheck& abort = {},
                             std::string* failure = nullptr)
{
    return request(type, payload.data(), payload.size(), abort, failure);
}

} // namespace Norvo::OFX
