// A slave peer for the bridge tests: opens the pumps of a base name, answers
// the handshake and the quit request, and treats every other request as its
// mode says. It runs until its bridge shuts.
//
//   bridge_peer <base name> <log file> <mode> [count] [--ms N]
//
// modes:
//   echo       answer every request with S2M_ParamStr carrying its bytes
//   reverse N  hold the answers until N requests came, then answer newest first
//   die        end abruptly (no clean-up) on the first request after the handshake
//   silent     answer nothing after the handshake
//   hold       keep the first request's slot taken for ever
//   malformed  before answering the first request, write broken slot heads
//   short-reply answer with an S2M_Rendered too short to hold its status
//   busy N     work (spin) for N ms on every request, then echo it
//   work N     work (spin) until it has used N ms of processor time on every
//              request, then echo it
//   ticking N  answer nothing after the handshake, as a hung application:
//              a thread of it wakes every N ms and does nothing
//   watching N  answer nothing after the handshake, as a hung application
//              whose watch on its master goes on: a thread of it wakes every
//              N ms and reads a file of /proc
//   stuck      on the first request after the handshake, wait in the kernel
//              for ever (the receiver's thread)
//   empty-waits [N]  on the first request after the handshake, wait in
//              the kernel N ms (20 unless given) at a time for ever (the
//              receiver's thread), bringing nothing, as a thread whose waits
//              the kernel ends on a timer
//   disk-reads N  on every request, for N ms: read the slow disk's file
//              (--file) a block at a time, each read waiting in the kernel
//              for the disk, and work 1 ms of processor time (--work) after
//              each; then echo it
//   short-threads N  on every request, work for N ms in pieces of 10 ms of
//              processor time, each on a thread of its own that ends with
//              it; then echo it
//   read-behind N  on the first request, start a thread that reads 256 KiB
//              of the slow disk's file (--file) in one call, waiting in
//              the kernel for the disk, once it waits; on every request,
//              work until it has used N ms of processor time, 50 ms at a
//              time with a sleep of 200 ms after each, then echo it
//   share-reads N calls|pages  on every request, for N ms: read the slow
//              share's file (--file) with read calls of 4 MiB, or by
//              touching the pages of a mapping of it; then echo it
//   master     act as the master instead: create the pumps and wait for ever
//
// --ms N shortens every bridge wait (semaphore deadline, peer watch) to N ms.
// --hold-until PATH holds the messages, as the application does while it
// starts, until a file PATH exists.
// --groups N puts the process in N groups before it starts (exit 5 when
// refused).
// --file PATH names the file that disk-reads reads (exit 6 when it cannot).
// --work N has disk-reads work N ms of processor time after each block.

#include "bridge/broker.h"
#include "bridge/config.h"
#include "bridge/log.h"

#include "platform/process.h"

#include "tests/support/hung.h"
#include "tests/support/many_groups.h"
#include "tests/support/short_threads.h"
#include "tests/support/slow_disk.h"
#include "tests/support/slow_share.h"
#include "tests/support/slave_peer.h"
#include "tests/support/starved.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Norvo::VRPC;

namespace {

std::string g_mode;
int g_count = 0;
std::string g_holdUntil;
std::string g_file;
std::string g_how; // how share-reads reads
std::chrono::milliseconds g_workPerBlock{1};

std::mutex g_heldMutex;
std::vector<Message> g_held;

void reply(const Message& request, int32_t type, const std::vector<char>& payload)
{
    send_message_async(brokerHandle(), type, request.requestWaiter, payload.data(),
                       static_cast<int32_t>(payload.size()));
}

// Writes one slot head straight into the outgoing pump, as a faulty peer would.
void writeRawHead(uint64_t replyWaiter, int32_t length, int32_t type)
{
    Pump& out = brokerHandle()->p->outgoingPump();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (out.empty().timedWait(deadline) != PumpSemaphore::WaitResult::Acquired)
        std::_Exit(4);
    PumpHeader* h = out.header();
    h->replyWaiter = replyWaiter;
    h->requestWaiter = 0;
    h->length = length;
    h->type = type;
    std::memset(h->data(), 'x', 64);
    out.full().post();
}

void writeMalformedHeads(const Message& request)
{
    const uint64_t token = request.requestWaiter;
    writeRawHead(token + 1000, -1, S2M_ParamStr);
    writeRawHead(token + 1000, kDataLimit + 1, S2M_ParamStr);
    writeRawHead(0, INT_MAX, S2M_ParamStr);
    writeRawHead(token + 1000, 4, 8);
    writeRawHead(0, 4, 256);
    writeRawHead(0, 4, 263);
    writeRawHead(0xDEADBEEF, 4, S2M_ParamStr); // a token nobody waits on
    writeRawHead(token + 1000, 4, S2M_Rendered); // too short for its type
}

void dispatch(Message& msg)
{
    if (Norvo::Test::answerHandshakeOrQuit(msg))
        return;
    if (g_mode == "echo") {
        reply(msg, S2M_ParamStr, msg.data);
    } else if (g_mode == "reverse") {
        std::lock_guard<std::mutex> lock(g_heldMutex);
        g_held.push_back(std::move(msg));
        if (static_cast<int>(g_held.size()) == g_count) {
            std::vector<Message> batch = std::move(g_held);
            g_held.clear();
            std::thread([batch = std::move(batch)] {
                for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                    reply(*it, S2M_ParamStr, it->data);
            }).detach();
        }
    } else if (g_mode == "die") {
        std::_Exit(3);
    } else if (g_mode == "hold") {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    } else if (g_mode == "busy") {
        Norvo::Test::workFor(std::chrono::milliseconds(g_count));
        reply(msg, S2M_ParamStr, msg.data);
    } else if (g_mode == "work") {
        Norvo::Test::workForProcessorTime(std::chrono::milliseconds(g_count));
        reply(msg, S2M_ParamStr, msg.data);
    } else if (g_mode == "short-threads") {
        Norvo::Test::workOnShortThreads(std::chrono::steady_clock::now() + std::chrono::milliseconds(g_count),
                                        std::chrono::milliseconds(10));
        reply(msg, S2M_ParamStr, msg.data);
    } else if (g_mode == "read-behind") {
        static std::once_flag started;
        std::call_once(started, [] { Norvo::Test::startReadBehind(g_file, 256 * 1024); });
        for (int worked = 0; worked < g_count; worked += 50) {
            Norvo::Test::workForProcessorTime(std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        reply(msg, S2M_ParamStr, msg.data);
    } else if (g_mode == "share-reads") {
        Norvo::Test::readTheShare(g_file,
                                  g_how == "pages" ? Norvo::Test::ShareReads::MappedPages
                                                   : Norvo::Test::ShareReads::Calls,
                                  std::chrono::steady_clock::now() + std::chrono::milliseconds(g_count));
        reply(msg, S2M_ParamStr, msg.data);
    } else if (g_mode == "disk-reads") {
        Norvo::Test::readTheDisk(g_file, std::chrono::steady_clock::now() + std::chrono::milliseconds(g_count),
                                 g_workPerBlock);
        reply(msg, S2M_ParamStr, msg.data);
    } else if (g_mode == "empty-waits") {
        for (const std::chrono::milliseconds each(g_count > 0 ? g_count : 20);;)
            Norvo::Test::waitInTheKernelFor(each);
    } else if (g_mode == "stuck") {
        Norvo::Test::waitInTheKernel();
    } else if (g_mode == "short-reply") {
        reply(msg, S2M_Rendered, std::vector<char>(4, 0));
    } else if (g_mode == "malformed") {
        writeMalformedHeads(msg);
        reply(msg, S2M_ParamStr, msg.data);
    }
    // silent, ticking, watching: nothing
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string base = argv[1];
    setLogPaths(argv[2], "");
    g_mode = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ms" && i + 1 < argc) {
            const std::chrono::milliseconds ms(std::atoi(argv[++i]));
            bridgeTimeouts().semaphoreWait = ms;
            bridgeTimeouts().peerWatch = ms;
        } else if (a == "--groups" && i + 1 < argc) {
            if (!Norvo::Test::joinManyGroups(std::atoi(argv[++i])))
                return 5;
        } else if (a == "--hold-until" && i + 1 < argc) {
            g_holdUntil = argv[++i];
        } else if (a == "--file" && i + 1 < argc) {
            g_file = argv[++i];
        } else if (a == "--work" && i + 1 < argc) {
            g_workPerBlock = std::chrono::milliseconds(std::atoi(argv[++i]));
        } else if (a == "calls" || a == "pages") {
            g_how = a;
        } else {
            g_count = std::atoi(argv[i]);
        }
    }

    if (g_mode == "ticking")
        Norvo::Test::startIdleLoop(std::chrono::milliseconds(g_count));
    if (g_mode == "watching")
        Norvo::Test::startWatchLoop(std::chrono::milliseconds(g_count));
    try {
        if (g_mode == "master") {
            setLogSide('M');
            createBroker(base, true, [](Message&) {});
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    } catch (const std::exception& e) {
        warnLog("bridge_peer: %s\n", e.what());
        return 1;
    }
    return Norvo::Test::runSlavePeer(base.c_str(), dispatch, "bridge_peer", g_holdUntil);
}
