#include "app/artistic/render_job.h"

#include "app/artistic/artistic_params.h"
#include "app/params/value_bounds.h"
#include "bridge/params.h"
#include "engine/artistic/filter_artistic.h"

namespace Norvo::Artistic {

namespace {

RenderReply draw(const VRPC::RenderRequestView& request, DataStorage::ProgressData* progress)
{
    const VRPC::RenderHeader& h = request.header;
    Render::traceRenderRequest(request);

    // Numbers beyond their sliders' ends could make the drawing endless.
    ArtisticParamValues values = artisticDefaults();
    fillParamValues(values, Params::boundedValues(artisticTable(), VRPC::deserialize(request.text)));

    Detail::SampledFrame frame;
    frame.width = h.width;
    frame.height = h.height;
    frame.scaleXNum = h.scaleXNum;
    frame.scaleXDen = static_cast<uint32_t>(h.scaleXDen);
    frame.scaleYNum = h.scaleYNum;
    frame.scaleYDen = static_cast<uint32_t>(h.scaleYDen);
    const InklineArtistic_paramsCalc params = makeArtisticParamsCalc(values, frame);

    // The request is checked: rows × row bytes lies within its payload.
    const int rowBytes = static_cast<int>(request.rowBytes);
    RenderReply reply = RenderReply::withPixels(static_cast<std::size_t>(h.height) * request.rowBytes);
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
