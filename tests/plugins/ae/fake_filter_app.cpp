// A stand-in for the artistic filter application inside a test copy of the
// After Effects plug-in's bundle. It answers the handshake and the quit
// request as the application does, records every request it receives and
// answers the others from files in the folder AE_FAKE_DIR names:
//   description.info  the parameter description (else an empty one)
//   changes.info      the answer to a changed parameter or an interface
//                     update (else an empty one)
//   render            how to answer a frame: "invert" (the default: every
//                     byte of the frame inverted), "status N", "short" (a
//                     reply without its last row), "die" (end abruptly),
//                     "die-once" (end abruptly at the first frame of the
//                     folder, draw the later ones), "slow MS" (draw after
//                     MS milliseconds)
//   handshake         how to answer the handshake: "refuse" (with S2M_Ok, not
//                     S2M_Started), "die-once" (end abruptly at the first
//                     start of the folder, start normally later), "hang"
//                     (never answer it, nor a request to end)
// Records: requests/NNNN-TYPE (each request's payload, numbered from 1),
// and started-PID (the start arguments, one a line).

#include "bridge/broker.h"
#include "bridge/message.h"

#include "platform/process.h"

#include "tests/support/slave_peer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace Norvo::VRPC;
namespace fs = std::filesystem;

namespace {

fs::path g_dir;
std::atomic<int> g_sequence{0};

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const char* data, std::size_t size)
{
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
    }
    fs::rename(part, path);
}

void record(const Message& msg)
{
    if (g_dir.empty())
        return;
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%d", ++g_sequence, msg.type);
    fs::create_directories(g_dir / "requests");
    writeFile(g_dir / "requests" / name, msg.data.data(), msg.data.size());
}

void answer(const Message& request, int32_t type, const std::vector<char>& payload)
{
    send_message_async(brokerHandle(), type, request.requestWaiter, payload.data(),
                       static_cast<int32_t>(payload.size()));
}

std::vector<char> fileAnswer(const char* name)
{
    const std::string text = g_dir.empty() ? std::string() : readText(g_dir / name);
    return std::vector<char>(text.begin(), text.end());
}

void render(const Message& msg)
{
    std::string mode = g_dir.empty() ? std::string() : readText(g_dir / "render");
    while (!mode.empty() && (mode.back() == '\n' || mode.back() == ' '))
        mode.pop_back();
    if (mode == "die")
        std::_Exit(3);
    if (mode == "die-once") {
        if (!fs::exists(g_dir / "died")) {
            writeFile(g_dir / "died", "", 0);
            std::_Exit(3);
        }
        mode.clear();
    }
    if (mode.rfind("slow ", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(mode.c_str() + 5)));
        mode.clear();
    }
    if (mode.rfind("status ", 0) == 0) {
        answer(msg, S2M_Rendered, makeRenderReply(std::atoi(mode.c_str() + 7), nullptr, 0));
        return;
    }
    const auto request = parseRenderRequest(msg.data);
    if (!request) {
        answer(msg, S2M_Rendered, makeRenderReply(RenderRefused, nullptr, 0));
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(request->rowBytes) * request->header.height;
    std::vector<char> drawn(request->pixels, request->pixels + bytes);
    for (char& c : drawn)
        c = static_cast<char>(~c);
    if (mode == "short")
        drawn.resize(bytes - static_cast<std::size_t>(request->rowBytes));
    answer(msg, S2M_Rendered, makeRenderReply(RenderOk, drawn.data(), drawn.size()));
}

// Does with the handshake what the "handshake" file says; true when it is
// answered here (refused), false when it is answered as always.
bool handledHandshake(const Message& msg)
{
    const std::string how = g_dir.empty() ? std::string() : readText(g_dir / "handshake");
    if (how == "refuse") {
        answer(msg, S2M_Ok, {});
        return true;
    }
    if (how == "hang") {
        std::signal(SIGTERM, SIG_IGN);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (how == "die-once" && !fs::exists(g_dir / "handshake-died")) {
        writeFile(g_dir / "handshake-died", "", 0);
        std::_Exit(3);
    }
    return false;
}

void dispatch(Message& msg)
{
    record(msg);
    if (msg.type == M2S_Handshake && handledHandshake(msg))
        return;
    if (Norvo::Test::answerHandshakeOrQuit(msg))
        return;
    switch (msg.type) {
    case M2S_ParamsSetup:
        answer(msg, S2M_ParamStr, fileAnswer("description.info"));
        return;
    case M2S_ParamChanged:
    case M2S_UpdateUI:
        answer(msg, S2M_ParamChanges, fileAnswer("changes.info"));
        return;
    case M2S_DoDialog:
        answer(msg, S2M_Ok, {});
        return;
    case M2S_Render:
        render(msg);
        return;
    default:
        return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    if (const char* dir = std::getenv("AE_FAKE_DIR"))
        g_dir = dir;
    if (!g_dir.empty()) {
        std::ostringstream started;
        for (int i = 1; i < argc; ++i)
            started << argv[i] << '\n';
        const std::string text = started.str();
        writeFile(g_dir / ("started-" + std::to_string(Norvo::Platform::currentProcessId())), text.data(),
                  text.size());
    }
    setLogPaths(argv[2], argv[3]);
    return Norvo::Test::runSlavePeer(argv[1], dispatch, "fake filter application");
}
