// How long a host waits for its plug-in when the filter application fails,
// and whether the next frame draws: the application killed, stopped or hung
// while it starts, or with one or several frames in flight, in the After
// Effects and the OpenFX test hosts. Killed and stopped: the real
// applications; hung: the tests' stand-ins, which take a start or a frame
// and never answer it (nor a request to end).
//
//   fault_bench [--size 3840x2160] [--frames 4] [--image PATH] [--only TEXT]
//
// Each case runs in a process of its own (this program, with --case). A
// frame case first draws one frame, then starts --frames frames (and one
// alone) on threads of their own, and once the application has spent half
// a second of processor time on them (it draws), kills, stops or leaves
// hung the application. Printed per case: the time from the fault (for a
// hung stand-in, from the frames' start) to the host's last return, how many frames failed and the message the host got,
// then how long the next frame took and whether it drew. --only runs the
// cases whose name holds TEXT.

#include "tests/plugins/ae/ae_host.h"
#include "tests/plugins/ofx/host/ofx_host.h"
#include "tests/support/private_home.h"
#include "tests/support/proc_stat.h"
#include "tests/support/temp_dir.h"

#include "bench/plugins/plugin_bench.h"
#include "platform/process.h"
#include "tools/pictures/argb_frame.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Norvo;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Options {
    int width = 3840, height = 2160;
    int frames = 4;
    std::string image = LINECAST_SAMPLE_PICTURE;
    std::string only;
    std::string runCase; // --case: this process runs that case alone
};

// What a host does in a case, whichever host it is.
struct Session {
    std::function<bool()> start;       // setup and connection; true when it worked
    std::function<bool()> renderFrame; // one frame; true when drawn
    std::function<std::string()> message; // what the host was last told
};

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The filter application: this process's child, once it appears.
int application(std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        for (int pid : Test::childrenOf(::getpid()))
            if (Test::procStat(pid).state != 'Z')
                return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

void fault(const std::string& kind, int pid)
{
    if (kind == "kill")
        ::kill(pid, SIGKILL);
    else if (kind == "stop")
        ::kill(pid, SIGSTOP);
    // hang: the stand-in does it by itself
}

Session aeSession(const Options& o, bool standIn, const Pictures::ArgbFrame& picture)
{
    using namespace Test::AE;
    auto host = std::make_shared<Host>(standIn ? LINECAST_AE_FAKE_BUNDLE : LINECAST_AE_BUNDLE);
    auto input = std::make_shared<HostWorld>(o.width, o.height);
    for (int y = 0; y < o.height; ++y)
        std::memcpy(input->row(y), picture.data() + std::size_t(y) * picture.rowBytes(), std::size_t(o.width) * 4);
    Session s;
    s.start = [host] { return host->globalSetup() == PF_Err_NONE && host->paramsSetup() == PF_Err_NONE; };
    s.renderFrame = [host, input] {
        HostWorld output(input->width(), input->height());
        return host->render(*input, output) == PF_Err_NONE;
    };
    s.message = [host] { return std::string(host->lastOutData().return_msg); };
    return s;
}

Session ofxSession(const Options& o, bool standIn, const Pictures::ArgbFrame& picture)
{
    using namespace OfxTest;
    using namespace OFX::Api;
    auto host = std::make_shared<TestHost>();
    std::string why;
    if (!host->loadBinary(standIn ? OFX_FAKE_BUNDLE : OFX_BUNDLE, &why))
        std::fprintf(stderr, "fault_bench: %s\n", why.c_str());
    const OfxRectI bounds{0, 0, o.width, o.height};
    auto input = std::make_shared<TestImage>(TestImage::make(BitDepthByte, true, bounds));
    for (int y = 0; y < o.height; ++y) {
        const unsigned char* row = picture.data() + std::size_t(o.height - 1 - y) * picture.rowBytes();
        for (int x = 0; x < o.width; ++x)
            for (int c = 0; c < 4; ++c)
                input->set(x, y, c, row[4 * x + (c + 1) % 4]);
    }
    Session s;
    s.start = [host] {
        return host->load() == StatOK && host->describe() == StatOK && host->describeInContext() == StatOK &&
               host->createInstance() == StatOK;
    };
    s.renderFrame = [host, input, bounds] {
        TestImage output = TestImage::make(BitDepthByte, true, bounds);
        return host->render(0, bounds, *input, output) == StatOK;
    };
    s.message = [host] {
        const auto messages = host->messages();
        return messages.empty() ? std::string() : messages.back().text;
    };
    return s;
}

// A case's name: host-fault-point, the point "start" or "frames-N".
int runCase(const Options& o, const std::string& name)
{
    const auto first = name.find('-'), second = name.find('-', first + 1);
    const bool ae = name.substr(0, first) == "ae";
    const std::string kind = name.substr(first + 1, second - first - 1);
    const std::string point = name.substr(second + 1);
    const bool hang = kind == "hang";
    Test::TempDir dir;
    Test::useHome(dir.path() / "home");
    fs::create_directories(dir.path() / "rpc");
    ::setenv("NORVO_RPC_DIR", (dir.path() / "rpc").c_str(), 1);
    // The stand-ins hang a start or every frame of their first process.
    const fs::path standIn = dir.path() / "stand-in";
    fs::create_directories(standIn);
    ::setenv("AE_FAKE_DIR", standIn.c_str(), 1);
    Test::writeFile((standIn / "handshake").string(), point == "start" ? "hang" : "");
    Test::writeFile((standIn / "render").string(), "slow 3600000");
    if (hang && !ae && point == "start") {
        std::printf("%-18s no stand-in hangs an OpenFX start (the handshake's bound is the one of ae-hang-start)\n",
                    name.c_str());
        return 0;
    }
    ::setenv("FAKE_CLASSIC_MODE", "hang-once", 1);
    ::setenv("FAKE_CLASSIC_MARK", (standIn / "hung").c_str(), 1);
    const Pictures::ArgbFrame picture = Pictures::loadArgbFrame(o.image, o.width, o.height);
    Session s = ae ? aeSession(o, hang, picture) : ofxSession(o, hang, picture);

    double back = 0;
    int failed = 0, count = 1;
    Clock::time_point at;
    if (point == "start") {
        auto started = std::async(std::launch::async, s.start);
        const int app = application();
        at = Clock::now();
        fault(kind, app);
        failed = started.get() ? 0 : 1;
        back = secondsSince(at);
    } else {
        // A first frame readies the application and the bridge (a hung
        // stand-in would hold it).
        if (!s.start() || (!hang && !s.renderFrame())) {
            std::printf("%-18s the session did not start\n", name.c_str());
            return 1;
        }
        count = std::atoi(point.c_str() + std::strlen("frames-"));
        const int app = application();
        const auto before = Platform::processStatus(app).processorTime;
        const auto framesStart = Clock::now();
        std::vector<std::future<bool>> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(std::async(std::launch::async, s.renderFrame));
        // A stand-in that hangs does no work: its fault is counted from the
        // frames' start.
        while (!hang && Platform::processStatus(app).processorTime - before < std::chrono::milliseconds(500))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        at = hang ? framesStart : Clock::now();
        fault(kind, app);
        for (auto& f : frames)
            failed += f.get() ? 0 : 1;
        back = secondsSince(at);
    }
    const std::string said = s.message();
    Test::writeFile((standIn / "handshake").string(), "");
    Test::writeFile((standIn / "render").string(), "invert");
    // After a failed start the plug-in tries again only after its retry
    // interval (5 s); a host starts the effect anew.
    if (point == "start") {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        s.start();
    }
    const auto next = Clock::now();
    const bool drawn = s.renderFrame();
    std::printf("%-18s host back %6.2f s after the fault, %d of %d failed (\"%s\"); next frame %s in %.2f s "
                "(load %s)\n",
                name.c_str(), back, failed, count, said.c_str(), drawn ? "drawn" : "NOT drawn", secondsSince(next),
                Bench::loadAverage().c_str());
    std::fflush(stdout);
    return drawn ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--size")
            std::sscanf(value, "%dx%d", &o.width, &o.height);
        else if (key == "--frames")
            o.frames = std::max(1, std::atoi(value));
        else if (key == "--image")
            o.image = value;
        else if (key == "--only")
            o.only = value;
        else if (key == "--case")
            o.runCase = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    if (!o.runCase.empty())
        return runCase(o, o.runCase);

    std::printf("%dx%d frames; %ld processors, load %s\n", o.width, o.height, sysconf(_SC_NPROCESSORS_ONLN),
                Bench::loadAverage().c_str());
    std::fflush(stdout);
    int failures = 0;
    for (const char* host : {"ae", "ofx"})
        for (const char* kind : {"kill", "stop", "hang"})
            for (const std::string& point : {std::string("start"), std::string("frames-1"), "frames-" + std::to_string(o.frames)}) {
                const std::string name = std::string(host) + "-" + kind + "-" + point;
                if (!o.only.empty() && name.find(o.only) == std::string::npos)
                    continue;
                std::vector<std::string> args;
                for (int i = 1; i < argc; ++i)
                    args.push_back(argv[i]);
                args.insert(args.end(), {"--case", name});
                auto child = Platform::ChildProcess::start(fs::read_symlink("/proc/self/exe").string(), args);
                const auto status = child.wait(std::chrono::minutes(30));
                if (!status || *status != 0) {
                    std::printf("%-18s ended with status %d\n", name.c_str(), status.value_or(-1));
                    ++failures;
                }
                std::fflush(stdout);
            }
    return failures ? 1 : 0;
}
