#pragma once
// The common half of the test programs that stand in for the filter
// application on the slave end of the bridge: the handshake and quit
// answers, and a main loop that runs until the bridge shuts.

#include "bridge/broker.h"
#include "bridge/log.h"

#include "platform/process.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace Norvo::Test {

// Answers M2S_Handshake (adopting the master's pid) and M2S_Quit (answering,
// then stopping the bridge) as the application does; false for any other
// message.
inline bool answerHandshakeOrQuit(VRPC::Message& msg)
{
    using namespace VRPC;
    switch (msg.type) {
    case M2S_Handshake: {
        if (msg.data.size() >= 4)
            setMasterPid(static_cast<uint32_t>(readInt32(msg.data.data())));
        const auto pid = makeStartedPayload(Platform::currentProcessId());
        send_message_async(brokerHandle(), S2M_Started, msg.requestWaiter, pid.data(), 8);
        return true;
    }
    case M2S_Quit:
        send_message_async(brokerHandle(), S2M_Exiting, msg.requestWaiter, nullptr, 0);
        brokerHandle()->p->waitOutgoingTaken(std::chrono::seconds(2));
        brokerHandle()->p->stop();
        return true;
    default:
        return false;
    }
}

// Opens the slave end of `baseName` and serves it with `dispatch` until the
// bridge shuts. With `holdUntil`, the messages are held (as while the
// application starts) until a file of that name exists. Returns the
// program's exit status: 0, or 1 when the bridge could not be opened.
inline int runSlavePeer(const char* baseName, VRPC::Dispatcher dispatch, const char* programName,
                        const std::string& holdUntil = {})
{
    try {
        VRPC::BrokerHandle* handle =
            VRPC::createBroker(baseName, false, std::move(dispatch), !holdUntil.empty());
        if (!holdUntil.empty()) {
            while (::access(holdUntil.c_str(), F_OK) != 0 && !VRPC::bridgeShutdown())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            VRPC::takeMessages(handle);
        }
        // Asleep until the bridge shuts, as the application is: a peer that
        // does nothing must look idle to the master.
        struct Shut {
            std::mutex mutex;
            std::condition_variable cv;
            bool down = false;
        } shut;
        VRPC::setShutdownListener([&shut] {
            std::lock_guard<std::mutex> lock(shut.mutex);
            shut.down = true;
            shut.cv.notify_all();
        });
        {
            std::unique_lock<std::mutex> lock(shut.mutex);
            while (!shut.down && !VRPC::bridgeShutdown())
                shut.cv.wait_for(lock, std::chrono::seconds(1));
        }
        VRPC::setShutdownListener({});
        VRPC::destroyBroker(handle);
    } catch (const std::exception& e) {
        VRPC::warnLog("%s: %s\n", programName, e.what());
        return 1;
    }
    return 0;
}

} // namespace Norvo::Test
