/*
 * Draws one render request with the classic engine. draw first refuses a request whose X or Y
 * sample ratio classicSampleRatioUsable rejects, before any values are read. It then builds the
 * render values and the engine input (params, size factor, sample step). FilterClassic also gets a
 * frame value derived from the request's time and time step. A drawing that reports failure
 * becomes a RenderFailed reply. renderReply and vrpc_renderer pass draw to the shared Render
 * helpers.
 */
#include "app/classic/render_job.h"

#include "app/classic/classic_params.h"
#include "bridge/log.h"
#include "engine/classic/filter_classic.h"

namespace Norvo::Classic {

namespace {

RenderReply draw(const VRPC::RenderRequestView& request, DataStorage::ProgressData* progress)
{
    // Both axes are checked, and either one failing refuses the whole request. The denominators
    // are cast to uint32_t for the check.
    const VRPC::RenderHeader& h = request.header;
    // A ratio far from 1 would ask for more seeds than any frame needs.
    if (!classicSampleRatioUsable(h.scaleXNum, static_cast<uint32_t>(h.scaleXDen))
        || !classicSampleRatioUsable(h.scaleYNum, static_cast<uint32_t>(h.scaleYDen))) {
        VRPC::warnLog("vrpc_renderer() : refused request: sample ratio out of range\n");
        // A refused reply carries its status alone, with no pixel buffer allocated.
        return RenderReply(VRPC::RenderRefused);
    }

    const ClassicParamValues values = classicParams().renderValues(request.text);
    // All three parts of `in` go to FilterClassic: params, sizeFactor and sampleStep.
    const ClassicEngineInput in = makeClassicParamsCalc(values, Render::sampledFrame(h));

    // The reply is laid out from the request, so the source and destination use the same row
    // stride.
    const int rowBytes = static_cast<int>(request.rowBytes);
    RenderReply reply = RenderReply::withPixels(request);
    const bool drawn =
        FilterClassic({h.width, h.height}, classicFrameValue(h.time, h.timeStep),
                      reinterpret_cast<const unsigned char*>(request.pixels), rowBytes,
                      reinterpret_cast<unsigned char*>(reply.pixels()), rowBytes, 0, in.params,
                      in.sizeFactor, in.sampleStep, progress);
    // A frame that was not drawn (cancelled) is never sent as drawn.
    if (!drawn)
        return RenderReply(VRPC::RenderFailed);
    // Reached only when FilterClassic reported the frame as drawn.
    return reply;
}

} // namespace

RenderReply renderReply(const std::vector<char>& payload, DataStorage::ProgressData* progress)
{
    return Render::replyTo(payload, &draw, progress);
}

void vrpc_renderer(std::unique_ptr<VRPC::RenderRequest> request, DataStorage::ProgressData* progress)
{
    Render::answerRender(std::move(request), &draw, progress);
}

} // namespace Norvo::Classic
