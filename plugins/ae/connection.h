#pragma once
// The After Effects plug-in's connection: the global data record it keeps
// in a host handle, connecting at global setup (and again when the child
// has died), disconnecting at global setdown, and the requests it sends.

#include "plugins/ae/context.h"

#include "bridge/broker.h"
#include "bridge/message.h"

#include <cstddef>
#include <cstdint>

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
// when the last one has died. True when the bridge can be used.
bool initConnection(CommandContext& ctx);
// Asks the child to quit and shuts the bridge; harmless when repeated. A
// later global setup connects again.
void closeConnection(CommandContext& ctx);
// Whether the started child still runs.
bool childIsRunning();

// Sends a request and waits for its answer, without a time limit; the reply
// is empty (type Msg_None) when the bridge shut, the child died or `abort`
// said so.
VRPC::Message request(int32_t type, const void* data, std::size_t length, const VRPC::AbortCheck& abort = {});

// The host's abort callback as the bridge's abort check: when the host
// answers non-zero (the user stopped the work), that answer lands in
// `aborted` and the waiting request ends. No check when the host offers
// no callback.
VRPC::AbortCheck hostAbortCheck(CommandContext& ctx, PF_Err* aborted);

} // namespace Norvo::AEPlugin
