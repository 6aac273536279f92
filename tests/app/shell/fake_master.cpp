// A master for the tests that can be killed outright: creates the pumps in
// <dir>, starts <app> on them, handshakes, with "render" sends a render
// request of the fixture application's endless kind without waiting for it,
// writes the application's pid to <dir>/app.pid and then waits to be killed.
//
// usage: linecast_fake_master <app> <dir> [render]

#include "bridge/broker.h"
#include "bridge/log.h"
#include "platform/process.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace Norvo;
    if (argc != 3 && argc != 4)
        return 2;
    const std::string app = argv[1];
    const std::string dir = argv[2];
    const std::string base = dir + "/bridge";
    VRPC::setLogSide('M');
    VRPC::setLogPaths(dir + "/master.log", "");
    VRPC::createBroker(base, true, [](VRPC::Message&) {});
    auto child = Platform::ChildProcess::start(app, {base, dir + "/bridge.log", dir + "/app.log"});
    VRPC::brokerHandle()->p->setPeerProcess(child.pid());

    const auto pid = VRPC::makeInt32Payload(static_cast<int32_t>(getpid()));
    VRPC::Message reply;
    VRPC::send_message_sync(VRPC::brokerHandle(), VRPC::M2S_Handshake, 0, pid.data(), 4, &reply, 10);
    if (reply.type != VRPC::S2M_Started)
        return 3;
    if (argc == 4 && std::string(argv[3]) == "render") {
        VRPC::RenderHeader h;
        h.width = 2;
        h.height = 2;
        h.time = -2;
        const std::vector<char> pixels(16, 1);
        const auto request = VRPC::makeRenderRequest(h, "", pixels.data(), pixels.size());
        VRPC::send_message_async(VRPC::brokerHandle(), VRPC::M2S_Render, 0, request.data(),
                                 static_cast<int32_t>(request.size()));
    }
    {
        std::ofstream out(dir + "/app.pid.tmp");
        out << child.pid() << "\n";
    }
    std::rename((dir + "/app.pid.tmp").c_str(), (dir + "/app.pid").c_str());
    for (;;)
        pause();
}
