// The bridge's costs between two real processes:
//  - the round trip of a render-sized message (four bytes a pixel) against
//    the floor of the same bytes copied four times by memcpy in one process
//    (the protocol's own copies: into the slot, out of it, back in, back out);
//  - the processor time an idle receiver uses;
//  - the cost of the look a waiting send takes at its peer at every slice
//    (every thread's counts read), at a process of the filter
//    application's size.
//
//   bench_bridge [peer program] [idle seconds]

#include "bridge/broker.h"
#include "bridge/config.h"
#include "bridge/log.h"

#include "platform/process.h"
#include "platform/process_activity.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Norvo;
using namespace Norvo::VRPC;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

template <typename F>
double medianMs(int runs, F f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        t.push_back(msSince(t0));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Time a process has spent on a processor, in seconds (summed over its threads).
double processCpuSeconds(int pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns)
            total += static_cast<double>(ns) / 1e9;
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string peerPath = argc > 1 && *argv[1] ? argv[1] : BRIDGE_PEER_PATH;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 5;

    char dirTemplate[] = "/tmp/linecast-bench-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);
    const std::string base = dir + "/norvo-bench";
    const std::string log = dir + "/thunk.log";
    setLogPaths(log, "");
    setLogSide('M');

    BrokerHandle* handle = createBroker(base, true, [](Message&) {});
    auto peer = Platform::ChildProcess::start(peerPath, {base, log, "echo"});
    handle->p->setPeerProcess(peer.pid());
    {
        const auto pid = makeInt32Payload(static_cast<int32_t>(Platform::currentProcessId()));
        Message reply;
        send_message_sync(handle, M2S_Handshake, 0, pid.data(), 4, &reply, 30);
        if (reply.type != S2M_Started) {
            std::fprintf(stderr, "handshake failed\n");
            return 1;
        }
    }

    std::printf("bridge round trip (four bytes a pixel), median of 15:\n");
    std::printf("%-10s %12s %16s %8s\n", "frame", "round trip", "4 x memcpy floor", "ratio");
    const struct { int w, h; } frames[] = {{1920, 1080}, {3840, 2160}};
    for (const auto& f : frames) {
        const std::size_t bytes = static_cast<std::size_t>(f.w) * f.h * 4;
        std::vector<char> payload(bytes, 1), a(bytes, 2), b(bytes, 3), c(bytes, 4), d(bytes, 5);
        Message reply;
        // Warm the slot pages of both pumps once.
        send_message_sync(handle, M2S_UpdateUI, 0, payload.data(), static_cast<int32_t>(bytes), &reply, 0);
        const double trip = medianMs(15, [&] {
            Message r;
            send_message_sync(handle, M2S_UpdateUI, 0, payload.data(), static_cast<int32_t>(bytes), &r, 0);
            if (r.data.size() != bytes)
                std::abort();
        });
        const double floor = medianMs(15, [&] {
            std::memcpy(a.data(), payload.data(), bytes);
            std::memcpy(b.data(), a.data(), bytes);
            std::memcpy(c.data(), b.data(), bytes);
            std::memcpy(d.data(), c.data(), bytes);
        });
        std::printf("%4dx%-5d %9.2f ms %13.2f ms %7.2fx\n", f.w, f.h, trip, floor, trip / floor);
    }

    // Idle: both ends sit in their receivers.
    const double peer0 = processCpuSeconds(peer.pid());
    const int self = static_cast<int>(Platform::currentProcessId());
    const double own0 = processCpuSeconds(self);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double peerCpu = processCpuSeconds(peer.pid()) - peer0;
    const double ownCpu = processCpuSeconds(self) - own0;
    std::printf("idle over %d s: slave process %.3f%% of one core, master process %.3f%% of one core\n",
                idleSeconds, 100.0 * peerCpu / idleSeconds, 100.0 * ownCpu / idleSeconds);

    // The look at a peer: this process, with as many threads as the filter
    // application has (its pool's workers, receiver, watch, main and Qt's).
    {
        std::atomic<bool> done{false};
        std::vector<std::thread> sleepers;
        for (int i = 0; i < 16; ++i)
            sleepers.emplace_back([&done] {
                while (!done.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            });
        Platform::ActivityWatch watch;
        watch.look(self);
        constexpr int kLooks = 200;
        const double look = medianMs(15, [&] {
                                for (int i = 0; i < kLooks; ++i)
                                    watch.look(self);
                            }) /
                            kLooks;
        const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                           std::filesystem::directory_iterator());
        const double slice = static_cast<double>(bridgeTimeouts().waitSlice.count());
        std::printf("a look at a process of %d threads: %.1f us, %.3f%% of one core at one a slice (%.0f ms)\n",
                    static_cast<int>(threads), look * 1000.0, 100.0 * look / slice, slice);
        done = true;
        for (auto& t : sleepers)
            t.join();
    }

    send_message_async(handle, M2S_Quit, 0, nullptr, 0);
    destroyBroker(handle);
    peer.wait(std::chrono::seconds(5));
    ::unlink(log.c_str());
    ::rmdir(dir.c_str());
    return 0;
}
