// A slave for the render job tests: opens the pumps of a base name, answers
// the handshake and the quit request, and takes every render request as the
// application's dispatcher does: a malformed one is refused on arrival, a
// valid one is drawn by the artistic render job on a thread of its own. It
// runs until its bridge shuts.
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
        if (auto request = Norvo::Render::acceptRender(msg.requestWaiter, std::move(msg.data)))
            std::thread(Norvo::Artistic::vrpc_renderer, std::move(request), nullptr).detach();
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
