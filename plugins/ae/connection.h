#pragma once
// The After Effects plug-in's connection: the global data record it keeps
// in a host handle, connecting at global setup (and again when the child
// has died), disconnecting at global setdown, and the requests it sends.

#include "plugins/ae/context.h"

#include "bridge/broker.h"
#include "bridge/message.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvo::AEPlugin {

// The 16 bytes of the global data handle.
struct GlobalData {
    uint8_t registrationWanted; // the host is After Effects 13 or later
    uint8_t unused[3];
    int32_t registrationId;     // from the host's utility suite, 0 when not registered
    uint8_t zero[8];
};
static_assert(sizeof(GlobalData) == 16);

// At global setup: the global data handle, made and filled unless the host
// already holds one; stored in out_data. Returns the host's error, if any.
PF_Err initGlobalData(CommandContext& ctx);
// The global data handle of a later command: the one the host hands in, or
// the one made at setup when this host does not hand it back. Also stored
// in out_data, so the host keeps it. Null before setup.
PF_Handle globalDataHandle(CommandContext& ctx);
// At global setdown: disposes the handle.
void disposeGlobalData(CommandContext& ctx);

// Connects (bridge, child, handshake) unless connected; starts a new child
// when the last one has died or stopped answering, and tries a failed start
// again once a few seconds have passed (Master::connectionForRequest). True
// when the bridge can be used; otherwise what failed is in the host's
// return message for the user.
bool initConnection(CommandContext& ctx);
// Asks the child to quit and shuts the bridge; harmless when repeated, and
// done even when the host's handle suite fails. A later global setup
// connects again.
void closeConnection(CommandContext& ctx);
// Whether the child still runs and its bridge answers: false sends the next
// command through initConnection.
bool childIsRunning();

// Sends a request and waits for its answer, with the bound its kind and
// size call for (Master::request); the reply is empty (type Msg_None) when
// none came, and then `failure`, when given, holds the user's words for why.
VRPC::Message request(int32_t type, const void* data, std::size_t length, const VRPC::AbortCheck& abort = {},
                      std::string* failure = nullptr);

// The host's abort callback as the bridge's abort check: when the host
// answers non-zero (the user stopped the work), that answer lands in
// `aborted` and the waiting request ends. No check when the host offers
// no callback.
VRPC::AbortCheck hostAbortCheck(CommandContext& ctx, PF_Err* aborted);

} // namespace Norvo::AEPlugin
