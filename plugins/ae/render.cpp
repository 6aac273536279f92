// One frame: the input layer's rows, the render header and the parameter
// values go to the filter application in one request; the drawn rows come
// back into the host's output. The host's pixels already have the bridge's
// channel order (alpha, red, green, blue) and row order (top first), so rows
// are only packed and unpacked.

#include "plugins/ae/commands.h"
#include "plugins/ae/connection.h"
#include "plugins/ae/params.h"
#include "plugins/master/requests.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/message.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Norvo::AEPlugin {
namespace {

void* pixelAddress(CommandContext& ctx, PF_EffectWorld* world, bool deep)
{
    PF_UtilCallbacks* utils = ctx.in_data->utils;
    if (deep) {
        PF_Pixel16* pixels = nullptr;
        if (!utils || !utils->get_pixel_data16 || utils->get_pixel_data16(world, nullptr, &pixels))
            throw static_cast<int>(PF_Err_INVALID_CALLBACK);
        return pixels;
    }
    PF_Pixel8* pixels = nullptr;
    if (!utils || !utils->get_pixel_data8 || utils->get_pixel_data8(world, nullptr, &pixels))
        throw static_cast<int>(PF_Err_INVALID_CALLBACK);
    return pixels;
}

// Copies `rows` rows of `rowBytes` bytes; one block when neither side pads.
void copyRows(char* to, std::ptrdiff_t toStride, const char* from, std::ptrdiff_t fromStride, std::size_t rowBytes,
              int rows)
{
    if (rows <= 0 || rowBytes == 0)
        return;
    if (toStride == fromStride && static_cast<std::size_t>(toStride) == rowBytes) {
        std::memcpy(to, from, rowBytes * static_cast<std::size_t>(rows));
        return;
    }
    for (int y = 0; y < rows; ++y)
        std::memcpy(to + y * toStride, from + y * fromStride, rowBytes);
}

// A frame that could not be drawn fails as an error the user is shown, not
// as the user's own cancel: a render queue stops as failed.
PF_Err frameFailed(CommandContext& ctx, const std::string& text)
{
    VRPC::warnLog("CmdRender(): %s\n", text.c_str());
    ctx.tellUser(text);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
}

} // namespace

PF_Err CmdRender(CommandContext& ctx)
{
    PF_EffectWorld* input = ctx.params && ctx.params[0] ? &ctx.params[0]->u.ld : nullptr;
    if (!input || !ctx.output)
        return PF_Err_BAD_CALLBACK_PARAM;
    const int w = input->width;
    const int h = input->height;
    const bool deep = (input->world_flags & PF_WorldFlag_DEEP) != 0;
    const int bytesPerChannel = deep ? 2 : 1;
    if (w < 0 || h < 0)
        return PF_Err_BAD_CALLBACK_PARAM;
    const int pixelBytes = 4 * bytesPerChannel;
    // Refused before anything is gathered or allocated for it.
    if (!Master::frameFits(w, h, pixelBytes, 0))
        return frameFailed(ctx, Master::frameTooLargeText(w, h, pixelBytes));
    const std::size_t r = static_cast<std::size_t>(w) * pixelBytes;
    // The bridge readies its pages and the reply's buffer for a frame of this
    // size while the parameters are gathered and the rows packed.
    VRPC::prepareTransfers(VRPC::brokerHandle(),
                           VRPC::renderTransferBytes(static_cast<int64_t>(static_cast<std::size_t>(h) * r)));

    const auto map = ensureParamMap(ctx);
    const char* in = static_cast<const char*>(pixelAddress(ctx, input, deep));
    char* out = static_cast<char*>(pixelAddress(ctx, ctx.output, deep));
    const PF_InData& d = *ctx.in_data;
    VRPC::traceLog("CmdRender(): %dx%d (%d), sample (%d/%d,%d/%d), p_count = %d, time %d/%d\n", w, h, bytesPerChannel,
                   d.downsample_x.num, static_cast<int>(d.downsample_x.den), d.downsample_y.num,
                   static_cast<int>(d.downsample_y.den), d.num_params, d.current_time, d.time_step);

    const std::string text = collectParamValues(ctx, *map);
    if (!Master::frameFits(w, h, pixelBytes, text.size()))
        return frameFailed(ctx, Master::frameTooLargeText(w, h, pixelBytes));
    const std::size_t size = VRPC::kRenderHeaderSize + text.size() + static_cast<std::size_t>(h) * r;
    std::vector<char> data(size);
    VRPC::traceLog("data.size = %d + %d + %d * %d * %d = %d\n", VRPC::kRenderHeaderSize, static_cast<int>(text.size()),
                   w, h, 4 * bytesPerChannel, static_cast<int>(size));

    VRPC::RenderHeader header;
    header.width = w;
    header.height = h;
    header.scaleXNum = d.downsample_x.num;
    header.scaleXDen = static_cast<int32_t>(d.downsample_x.den);
    header.scaleYNum = d.downsample_y.num;
    header.scaleYDen = static_cast<int32_t>(d.downsample_y.den);
    header.time = d.current_time;
    header.timeStep = d.time_step;
    header.textLength = static_cast<int32_t>(text.size());
    header.unread = static_cast<uint8_t>(d.num_params);
    header.bytesPerChannel = static_cast<uint8_t>(bytesPerChannel);
    std::memcpy(data.data(), &header, sizeof header);
    std::memcpy(data.data() + VRPC::kRenderHeaderSize, text.data(), text.size());
    char* pixels = data.data() + VRPC::kRenderHeaderSize + text.size();
    copyRows(pixels, static_cast<std::ptrdiff_t>(r), in, input->rowbytes, r, h);

    PF_Err aborted = PF_Err_NONE;
    std::string failure;
    const VRPC::Message reply =
        request(VRPC::M2S_Render, data.data(), data.size(), hostAbortCheck(ctx, &aborted), &failure);
    std::vector<char>().swap(data);
    if (aborted) // the user stopped the frame: the host's answer, the output untouched
        return aborted;

    const auto status = VRPC::renderReplyStatus(reply.data);
    if (status && *status != 0)
        return *status;
    const std::size_t expected = VRPC::kRenderReplyHeadSize + static_cast<std::size_t>(h) * r;
    if (reply.type != VRPC::S2M_Rendered || !status || reply.data.size() < expected) {
        VRPC::warnLog("CmdRender(): no drawn frame in the reply (type %d, %d bytes)\n", reply.type,
                      static_cast<int>(reply.data.size()));
        if (failure.empty())
            failure = "the filter application's answer held no drawn frame";
        return frameFailed(ctx, "The frame was not drawn: " + failure + ".");
    }
    // The output is meant to match the input; never copy past either of them.
    const int rows = std::min(h, static_cast<int>(ctx.output->height));
    const std::size_t rowBytes =
        std::min(r, static_cast<std::size_t>(std::max(0, static_cast<int>(ctx.output->width))) * 4 * bytesPerChannel);
    copyRows(out, ctx.output->rowbytes, reply.data.data() + VRPC::kRenderReplyHeadSize, static_cast<std::ptrdiff_t>(r),
             rowBytes, rows);
    return PF_Err_NONE;
}

} // namespace Norvo::AEPlugin
