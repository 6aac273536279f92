#include "render.h"

#include "plugins/ofx/changes.h"
#include "plugins/ofx/host_suites.h"
#include "plugins/ofx/pixels.h"
#include "plugins/ofx/requests.h"
#include "plugins/master/requests.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/message.h"
#include "bridge/pump.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Norvo::OFX {
namespace {

// A fetched host image, given back to the host when it goes.
class FetchedImage {
public:
    FetchedImage() = default;
    FetchedImage(const FetchedImage&) = delete;
    FetchedImage& operator=(const FetchedImage&) = delete;
    ~FetchedImage()
    {
        if (handle_)
            suites().effect->clipReleaseImage(handle_);
    }

    bool fetch(OfxImageEffectHandle effect, const char* clipName, double time)
    {
        OfxImageClipHandle clip = nullptr;
        if (suites().effect->clipGetHandle(effect, clipName, &clip, nullptr) != Api::StatOK)
            return false;
        return suites().effect->clipGetImage(clip, time, nullptr, &handle_) == Api::StatOK && handle_;
    }

    OfxPropertySetHandle props() const { return handle_; }

private:
    OfxPropertySetHandle handle_ = nullptr;
};

// The image's description from its properties; nothing for a depth or
// components this effect does not take, or an image it cannot address.
std::optional<HostImage> describe(OfxPropertySetHandle props)
{
    HostImage image;
    const auto depth = getString(props, Api::PropPixelDepth);
    const auto components = getString(props, Api::PropComponents);
    if (!depth || !components)
        return std::nullopt;
    image.depth = depthCode(depth->c_str());
    if (*components == Api::ComponentRGBA)
        image.hasAlpha = true;
    else if (*components != Api::ComponentRGB)
        return std::nullopt;
    const auto rowBytes = getInt(props, Api::ImagePropRowBytes);
    const auto bounds = getRectI(props, Api::ImagePropBounds);
    const auto data = getPointer(props, Api::ImagePropData);
    if (image.depth == 0 || !rowBytes || !bounds || !data)
        return std::nullopt;
    image.rowBytes = *rowBytes;
    image.bounds = *bounds;
    image.data = *data;
    if (!addressable(image))
        return std::nullopt;
    return image;
}

// The host's time as the render header carries it: truncated towards zero,
// limited to the 32-bit range (NaN gives 0).
int32_t headerTime(double time)
{
    if (!(time == time))
        return 0;
    const double t = std::trunc(time);
    if (t <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (t >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

} // namespace

OfxStatus render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    const auto time = getDouble(inArgs, Api::PropTime);
    const auto renderWindow = getRectI(inArgs, Api::PropRenderWindow);
    if (!time || !renderWindow)
        return Api::StatFailed;

    FetchedImage output, source; // destroyed in reverse: the source is given back first
    if (!output.fetch(effect, Api::OutputClip, *time) || !source.fetch(effect, Api::SourceClip, *time))
        return Api::StatFailed;
    const auto in = describe(source.props());
    const auto out = describe(output.props());
    if (!in || !out)
        return Api::StatFailed;

    // Only pixels of the output are drawn; the source is read inside its bounds.
    const auto window = intersect(*renderWindow, out->bounds);
    if (!window)
        return Api::StatOK; // nothing of the output to draw
    const int w = window->x2 - window->x1;
    const int h = window->y2 - window->y1;
    const uint64_t pixelBytes = uint64_t(w) * uint64_t(h) * 4;
    // The bridge readies its pages and the reply's buffer for a frame of this
    // size while the values are collected and the pixels converted.
    if (pixelBytes <= static_cast<uint64_t>(VRPC::kDataLimit))
        VRPC::prepareTransfers(VRPC::brokerHandle(), VRPC::renderTransferBytes(static_cast<int64_t>(pixelBytes)));

    const std::string text = collectParamValues(effect, *time);
    const uint64_t size = VRPC::kRenderHeaderSize + text.size() + pixelBytes;
    VRPC::traceLog("data.size = %d + %d + %d * %d * %d = %llu\n", VRPC::kRenderHeaderSize,
                   static_cast<int>(text.size()), w, h, 4, static_cast<unsigned long long>(size));
    if (!Master::frameFits(w, h, 4, text.size())) {
        reportError(effect, Master::frameTooLargeText(w, h, 4));
        return Api::StatFailed;
    }

    VRPC::RenderHeader header;
    header.width = w;
    header.height = h;
    header.time = headerTime(*time);
    // The pixels are converted straight into the request's own buffer, not
    // cleared first: every byte of it is written.
    const std::vector<char> head = VRPC::makeRenderRequest(header, text, nullptr, 0);
    std::unique_ptr<char[]> data(new char[size]);
    std::memcpy(data.get(), head.data(), head.size());
    if (!hostToFrame(*in, *window, reinterpret_cast<unsigned char*>(data.get() + head.size())))
        return Api::StatFailed;

    // The host's abort (the user cancelled, the host is quitting) ends the wait.
    std::string failure;
    const VRPC::Message reply = request(VRPC::M2S_Render, data.get(), static_cast<std::size_t>(size),
                                        [effect] { return suites().effect->abort(effect) != 0; }, &failure);
    data.reset();
    const auto status = VRPC::renderReplyStatus(reply.data);
    if (reply.type != VRPC::S2M_Rendered || !status || *status != VRPC::RenderOk ||
        reply.data.size() < VRPC::kRenderReplyHeadSize + pixelBytes) {
        // A frame the application refused, or one the user cancelled, needs no word.
        if (!failure.empty())
            reportError(effect, "The frame was not drawn: " + failure + ".");
        return Api::StatFailed;
    }
    const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data.data() + VRPC::kRenderReplyHeadSize);
    return frameToHost(*out, *window, drawn) ? Api::StatOK : Api::StatFailed;
}

} // namespace Norvo::OFX
