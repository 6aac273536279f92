/*
 * Draws one render request with the artistic engine. draw reads the render values from the
 * request's text and derives the engine parameters for the sampled frame. It then makes a reply
 * laid out like the request, and FilterArtistic writes into that reply's pixels. renderReply and
 * vrpc_renderer both pass draw to the shared Render helpers: the first for a raw payload, the
 * second for an owned request that is answered.
 */
#include "app/artistic/render_job.h"

#include "app/artistic/artistic_params.h"
#include "engine/artistic/filter_artistic.h"

namespace Norvo::Artistic {

namespace {

RenderReply draw(const VRPC::RenderRequestView& request, DataStorage::ProgressData* progress)
{
    const VRPC::RenderHeader& h = request.header;
    const ArtisticParamValues values = artisticParams().renderValues(request.text);
    const InklineArtistic_paramsCalc params = makeArtisticParamsCalc(values, Render::sampledFrame(h));

    // The reply is laid out from the request, so the source and destination share this row stride.
    const int rowBytes = static_cast<int>(request.rowBytes);
    RenderReply reply = RenderReply::withPixels(request);
    FilterArtistic({h.width, h.height}, reinterpret_cast<const unsigned char*>(request.pixels),
                   rowBytes, reinterpret_cast<unsigned char*>(reply.pixels()), rowBytes, 0, params,
                   progress); // a cancelled drawing is not sent (Render::replyTo)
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

} // namespace Norvo::Artistic
