// A slave for the render job tests: opens the pumps of a base name, answers
// the handshake and the quit request, and hands every render request,
// whatever it holds, to the artistic render job on a thread of its own (the
// application's dispatcher refuses malformed requests before they reach the
// job; here the job must refuse them itself). It runs until its bridge shuts.
//
//   render_peer <base name> <log file> <mode, not read>

#include "app/artistic/render_job.h"
#include "bridge/broker.h"
#include "bridge/log.h"
#include "platform/process.h"

#include <chrono>
#include <memory>
#include <thread>

using namespace Norvo::VRPC;

namespace {

void dispatch(Message& msg)
{
    switch (msg.type) {
    case M2S_Handshake: {
        if (msg.data.size() >= 4)
            setMasterPid(static_cast<uint32_t>(readInt32(msg.data.data())));
        const auto pid = makeStartedPayload(Norvo::Platform::currentProcessId());
        send_message_async(brokerHandle(), S2M_Started, msg.requestWaiter, pid.data(), 8);
        return;
    }
    case M2S_Quit:
        send_message_async(brokerHandle(), S2M_Exiting, msg.requestWaiter, nullptr, 0);
        brokerHandle()->p->waitOutgoingTaken(std::chrono::seconds(2));
        brokerHandle()->p->stop();
        return;
    case M2S_Render:
        std::thread(Norvo::Artistic::vrpc_renderer, std::make_unique<Message>(std::move(msg))).detach();
        return;
    default:
        return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    setLogPaths(argv[2], "");
    try {
        BrokerHandle* handle = createBroker(argv[1], false, dispatch);
        while (!bridgeShutdown())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        destroyBroker(handle);
    } catch (const std::exception& e) {
        warnLog("render_peer: %s\n", e.what());
        return 1;
    }
    return 0;
}
