// Frames per second of the whole chain (this program plays the plug-in:
// bridge → artistic filter application → back) against the artistic engine
// alone on the same frame in this process, measured in the same run with
// the default parameters.
//
//   chain_bench [--size 1920x1080] [--frames 10] [--image picture]

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/params.h"
#include "engine/artistic/filter_artistic.h"
#include "plugins/master/connection.h"
#include "tools/pictures/argb_frame.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Norvo;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

VRPC::Message request(int32_t type, const std::vector<char>& payload)
{
    VRPC::Message reply;
    VRPC::send_message_sync(VRPC::brokerHandle(), type, 0, payload.data(),
                            static_cast<int32_t>(payload.size()), &reply, 0);
    return reply;
}

// The values a plug-in sends before the user changes anything.
std::string defaultValuesText()
{
    const auto setup = request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(1));
    return VRPC::serialize(VRPC::valuesFromDescription(VRPC::deserialize(VRPC::payloadText(setup.data))));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int width = 1920, height = 1080, frames = 10;
    std::string image = LINECAST_SAMPLE_PICTURE;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--size")
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (a == "--frames")
            frames = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--image")
            image = argv[i + 1];
    }
    const Pictures::ArgbFrame source = Pictures::loadArgbFrame(image, width, height);

    // The engine alone, in this process.
    Detail::SampledFrame frame;
    frame.width = width;
    frame.height = height;
    const auto params = makeArtisticParamsCalc(Artistic::artisticDefaults(), frame);
    std::vector<unsigned char> drawn(source.pixels.size());
    std::vector<double> engineMs;
    for (int i = 0; i <= frames; ++i) {
        const auto t0 = Clock::now();
        FilterArtistic({width, height}, source.data(), source.rowBytes(), drawn.data(), source.rowBytes(), 0,
                       params, nullptr);
        if (i > 0) // the first frame also builds the pool and the noise table
            engineMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }

    // The whole chain.
    VRPC::setLogSide('M');
    Master::setPluginIdentity({"com.norvo.linecastartistic.bundle", "LinecastArtisticMain"});
    if (!Master::initConnection()) {
        std::fprintf(stderr, "chain_bench: the filter application did not start\n");
        return 1;
    }
    VRPC::RenderHeader header;
    header.width = width;
    header.height = height;
    const std::string valuesText = defaultValuesText();
    const auto payload = VRPC::makeRenderRequest(header, valuesText,
                                                 reinterpret_cast<const char*>(source.data()),
                                                 source.pixels.size());
    // The render job in this process: the engine plus reading the request
    // and making the reply, without the bridge.
    VRPC::RenderHeader jobHeader;
    jobHeader.width = width;
    jobHeader.height = height;
    const auto jobPayload = VRPC::makeRenderRequest(
        jobHeader, valuesText, reinterpret_cast<const char*>(source.data()),
        source.pixels.size());
    std::vector<double> jobMs;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        const auto reply = Artistic::renderReply(jobPayload);
        if (reply.status() != 0)
            return 1;
        jobMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }

    std::vector<double> chainMs;
    for (int i = 0; i <= frames; ++i) {
        const auto t0 = Clock::now();
        const auto reply = request(VRPC::M2S_Render, payload);
        if (VRPC::renderReplyStatus(reply.data) != 0) {
            std::fprintf(stderr, "chain_bench: a frame was not drawn\n");
            return 1;
        }
        if (i > 0)
            chainMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Master::closeConnection();

    const double engine = median(engineMs), chain = median(chainMs);
    std::printf("%dx%d, default parameters, median of %d frames after a first one\n", width, height, frames);
    std::printf("engine alone : %8.1f ms  %6.2f frames/s\n", engine, 1000.0 / engine);
    std::printf("render job   : %8.1f ms  %6.2f frames/s\n", median(jobMs), 1000.0 / median(jobMs));
    std::printf("whole chain  : %8.1f ms  %6.2f frames/s\n", chain, 1000.0 / chain);
    std::printf("chain / engine: %.3f (goal: at most 1.10)\n", chain / engine);
    return 0;
}
