// A stand-in for the filter application, started by the plug-in side from
// inside a test bundle. It opens the bridge of its first argument and
// behaves as FAKE_CHILD_MODE says:
//   pid8      answer the handshake with its pid in 8 bytes, echo requests
//   pid4      answer the handshake with 4 bytes only
//   zero      answer the handshake with 8 zero bytes
//   foreign   answer the handshake with the pid of process 1
//   silent    never answer
//   exit      end at once, before opening the bridge
//   die-at-handshake  open the bridge, end abruptly on the handshake
//   die       answer the handshake, end abruptly on the next request
//   hang      answer the handshake, then ignore termination requests and
//             stop reading the bridge
//   spin-start  work (spin) for 3 s on the handshake, then act as pid8
//   spin-hang-start  work without end on the handshake
//   spin      answer the handshake, then work (spin) for 3 s on every
//             request before it answers it
//   spin-hang answer the handshake, then ignore termination requests and
//             work without end on the first request
// Before it works, each spin mode creates the file FAKE_CHILD_MARK names.
// It ends when its bridge shuts.

#include "bridge/broker.h"
#include "bridge/log.h"

#include "platform/process.h"

#include "tests/support/slave_peer.h"
#include "tests/support/starved.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace Norvo::VRPC;

namespace {

std::string g_mode;

void answer(const Message& request, int32_t type, const std::vector<char>& payload)
{
    send_message_async(brokerHandle(), type, request.requestWaiter, payload.data(),
                       static_cast<int32_t>(payload.size()));
}

// Marks that it works, then works for `length` of time that passes.
void work(std::chrono::steady_clock::duration length)
{
    if (const char* mark = std::getenv("FAKE_CHILD_MARK"))
        std::ofstream{mark};
    Norvo::Test::workFor(length);
}

void dispatch(Message& msg)
{
    if (g_mode == "silent")
        return;
    switch (msg.type) {
    case M2S_Handshake: {
        if (g_mode == "die-at-handshake")
            std::_Exit(3);
        if (g_mode == "spin-start")
            work(std::chrono::seconds(3));
        if (g_mode == "spin-hang-start")
            work(std::chrono::hours(24));
        const uint32_t self = Norvo::Platform::currentProcessId();
        std::vector<char> payload = makeStartedPayload(self);
        if (g_mode == "pid4")
            payload.resize(4);
        else if (g_mode == "zero")
            payload = makeStartedPayload(0);
        else if (g_mode == "foreign")
            payload = makeStartedPayload(1);
        answer(msg, S2M_Started, payload);
        return;
    }
    case M2S_Quit:
        Norvo::Test::answerHandshakeOrQuit(msg);
        return;
    default:
        if (g_mode == "die")
            std::_Exit(3);
        if (g_mode == "hang") {
            std::signal(SIGTERM, SIG_IGN);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (g_mode == "spin-hang") {
            std::signal(SIGTERM, SIG_IGN);
            work(std::chrono::hours(24));
        }
        if (g_mode == "spin")
            work(std::chrono::seconds(3));
        answer(msg, S2M_ParamStr, msg.data);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const char* mode = std::getenv("FAKE_CHILD_MODE");
    g_mode = mode ? mode : "pid8";
    if (g_mode == "exit")
        return 1;
    setLogPaths(argv[2], argv[3]);
    return Norvo::Test::runSlavePeer(argv[1], dispatch, "fake child");
}
