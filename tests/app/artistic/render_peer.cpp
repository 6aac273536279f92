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
#include "tests/support/slave_peer.h"

#include <chrono>
#include <memory>
#include <thread>

using namespace Norvo::VRPC;

namespace {

void dispatch(Message& msg)
{
    if (Norvo::Test::answerHandshakeOrQuit(msg))
        return;
    switch (msg.type) {
    case M2S_Render:
        std::thread(Norvo::Artistic::vrpc_renderer, std::make_unique<Message>(std::move(msg)), nullptr).detach();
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
    return Norvo::Test::runSlavePeer(argv[1], dispatch, "render_peer");
}
