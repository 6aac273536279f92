/*
 * Gets a reply from the filter application for an OpenFX action. `liveConnection` checks the
 * connection under Master's connection mutex. `request` refuses oversized payloads, returns an
 * empty reply when there is no connection, and otherwise hands the send to `Master::request`,
 * filling `failure` either way.
 */
#include "requests.h"

#include "bridge/broker.h"
#include "bridge/pump.h"
#include "plugins/master/connection.h"
#include "plugins/master/requests.h"

#include <mutex>
#include <stdexcept>

namespace Norvo::OFX {

bool liveConnection()
{
    std::lock_guard<std::recursive_mutex> lock(Master::connectionMutex());
    // Connects when no attempt has finished yet, and starts the application
    // again (once) when it ran and has ended since.
    if (!Master::connectionForRequest())
        return false;
    VRPC::BrokerHandle* handle = VRPC::brokerHandle();
    return handle && handle->p && !VRPC::bridgeShutdown();
}

VRPC::Message request(int32_t type, const void* data, std::size_t length, const VRPC::AbortCheck& abort,
                      std::string* failure)
{
    // Checked before any connection attempt, so an oversized payload throws even when the
    // application is down.
    if (length > static_cast<std::size_t>(VRPC::kDataLimit))
        throw std::length_error("request too big for the bridge");
    VRPC::Message reply;
    if (!liveConnection()) {
        if (failure)
            *failure = "the filter application could not be started: " + Master::connectionFailure();
        return reply;
    }
    const VRPC::SendEnd end = Master::request(type, data, length, &reply, abort);
    // Set on every send, including ones that succeeded; render reports only a non-empty text.
    if (failure)
        *failure = Master::failureText(end);
    return reply;
}

} // namespace Norvo::OFX
